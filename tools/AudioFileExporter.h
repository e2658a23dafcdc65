#pragma once

#include "capture/RollingAudioBuffer.h"
#include "tools/BackgroundWork.h"
#include "tools/ExportMetadata.h"
#include "tools/PendingFile.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/**
    Writes selected audio as WAV files (PCM 24-bit, 48000 Hz, the buffer's channel
    count) and keeps track of the temporary files handed out by drag-and-drop.

    Every file is written under a new hidden name beside its target and renamed into
    place only once it is complete (ReplacementFile): a failed export leaves no partial
    file, and an existing file it was to replace stays exactly as it was.

    The temporary folder is the user's private folder "Sondrel" (PrivateFolder: inside
    $XDG_RUNTIME_DIR when that is set, otherwise inside the user's cache folder). It must
    be a real folder (not a link) owned by the user with no permissions for group or
    others: our own folder with looser permissions is narrowed to 0700, any other folder
    is never used and never cleaned. Each running process keeps its drag
    files in its own subfolder, named after its process id, so that programs running
    side by side never delete each other's files; drag files are created new (never
    through a link) with mode 0644 (readable by the program that takes the drop; the
    private folder keeps everyone else out).

    Failures are returned as a failed juce::Result carrying one of these sentences,
    where the reason is known with it in words instead of the full stop ("Unable to
    write the WAV file: the disk is full."); nothing throws.
*/
class AudioFileExporter
{
public:
    static constexpr int fileBitsPerSample = 24;

    static const char* const noAudioMessage;          // "The selected audio is no longer available..."
    static const char* const createFileMessage;       // "Unable to create the temporary WAV file."
    static const char* const createChosenFileMessage; // "Unable to create the WAV file."
    static const char* const createWriterMessage;     // "Unable to create the WAV writer."
    static const char* const writeFileMessage;        // "Unable to write the WAV file."
    static const char* const startThreadMessage;      // "Unable to start writing the WAV file."
    static const char* const stoppedReason;           // "Orvelle was closing" (a reason, for writeFileMessage)
    static const char* const leftBehindReason;        // "the disk did not finish before Orvelle closed"

    /** What a written file is for: a file the user chose (replaced when it exists, written
        through links, umask permissions or the old file's), or a drag file (a new name in
        the private folder, mode 0644). */
    enum class Destination
    {
        chosenFile,
        dragFile
    };

    using ExportCallback = std::function<void (juce::Result, juce::File)>;

    /** "AudioCapture_YYMMDD_HHMMSS_mmm.wav" from the current local time. Any thread. */
    static juce::String makeTimestampedWavFileName();

    /** The private temporary folder's path (it may not exist). Any thread. */
    static juce::File getTemporaryFolder();

    /** This process's own subfolder of the temporary folder (it may not exist). Any thread. */
    static juce::File getProcessDragFolder();

    /** Creates the temporary folder and this process's subfolder if needed and returns a
        not yet existing file in it, named after the current time ("_2", "_3", ...
        appended when taken). The file itself is not created. Returns the empty
        juce::File when the folder is unsafe (a link, another user's, permissions that
        cannot be narrowed) or cannot be created; exporting to that fails with
        createFileMessage. Message thread in this program; any thread is safe. */
    static juce::File makeTemporaryFile();

    /** What exportWav would fail with before creating anything: noAudioMessage for a
        buffer without samples or channels, createFileMessage for the empty file; ok
        otherwise. Any thread; no allocation. */
    static juce::Result checkBeforeWriting (const juce::AudioBuffer<float>& audio, const juce::File& file);

    /** Writes the whole buffer to the file. Fails with noAudioMessage for a buffer without
        samples or channels (no file is created), createFileMessage for the empty file,
        createChosenFileMessage or createFileMessage (drag files) with the reason when the
        file cannot be created, createWriterMessage, or writeFileMessage with the reason
        when any write fails (a full disk). A failed export leaves nothing behind and an
        existing file untouched. When `stopRequested` turns true the writing gives up
        between blocks (writeFileMessage with stoppedReason). The file carries `metadata`
        (its bext and cue chunks). Synchronous, on the calling thread; allocates and does
        file I/O. */
    static juce::Result exportWav (const juce::AudioBuffer<float>& audio, const juce::File& file,
                                   Destination destination = Destination::chosenFile,
                                   const std::atomic<bool>* stopRequested = nullptr,
                                   const ExportMetadata& metadata = {});

    /** Writes a chosen file as a job of `work` and then calls `callback` (when not empty)
        on the message thread with the result and the file, after the file is in place.
        When the job cannot be queued the callback still comes, on the message thread when
        the message loop runs, with a failed result (startThreadMessage). A job that `work`
        leaves behind when it finishes (a disk that does not answer) has its unfinished file
        removed and its callback called with writeFileMessage and leftBehindReason. Returns
        at once. Any thread; the worker allocates and does file I/O. */
    static void exportWavAsync (juce::AudioBuffer<float> audio, juce::File file, ExportCallback callback,
                                BackgroundWork& work = BackgroundWork::shared(), ExportMetadata metadata = {});

    /** Reads the audio to write (on the worker); returns an empty buffer when it is gone. */
    using AudioReader = std::function<juce::AudioBuffer<float>()>;

    /** Writes a drag file (Destination::dragFile) under `pending`'s name as a job of `work`,
        with the audio `readAudio` gives on the worker: the result is stored in `pending` as
        the writing ends and announced on the message thread. When the job cannot be queued
        the result (startThreadMessage) is stored at once; a job left behind stores
        writeFileMessage with leftBehindReason, its unfinished file removed. Returns at once.
        Any thread; the worker allocates and does file I/O. */
    static void writeDragFileAsync (AudioReader readAudio, std::shared_ptr<PendingFile> pending,
                                    BackgroundWork& work = BackgroundWork::shared(), ExportMetadata metadata = {});

    /** Remembers `file` as the latest drag-out file and deletes the previous one when
        it is another file. Takes the drag-file mutex; message thread in this program. */
    static void retainLatestDragSource (const juce::File& file);

    /** Forgets the latest drag-out file and removes, without following links, what the
        temporary folder holds except the subfolders of other processes still running
        (this process's own subfolder can only be a dead namesake's, and goes); the
        folder itself goes once it is empty. Takes the drag-file mutex. */
    static void cleanupTemporaryFiles();

    /** The file last passed to retainLatestDragSource (empty after clean-up). Takes the
        drag-file mutex. */
    static juce::File getLatestDragSource();

    AudioFileExporter() = delete;

private:
    /** Creates the folder (mode 0700) when missing; true when it is then a real folder
        (not a link) owned by this user, its mode narrowed to 0700 where it was looser. */
    static bool preparePrivateFolder (const juce::File& folder);
    static bool isOwnPrivateFolder (const juce::File& folder);
    static bool belongsToRunningProcess (const juce::String& entryName);

    static std::mutex latestDragSourceMutex;
    static juce::File latestDragSource;
};
