#pragma once

#include "capture/RollingAudioBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>

/**
    Writes selected audio as WAV files (PCM 24-bit, 48000 Hz, the buffer's channel
    count) and keeps track of the temporary files handed out by drag-and-drop.

    The temporary folder is private to the user: "Sondrel" inside $XDG_RUNTIME_DIR
    when that is set, otherwise "Sondrel-<uid>" inside the system temporary folder,
    created with mode 0700. A folder that is a symbolic link or belongs to another user
    is never used and never cleaned.

    Failures are returned as a failed juce::Result carrying one of these sentences;
    nothing throws.
*/
class AudioFileExporter
{
public:
    static constexpr int fileBitsPerSample = 24;

    static const char* const noAudioMessage;      // "The selected audio is no longer available..."
    static const char* const createFileMessage;   // "Unable to create the temporary WAV file."
    static const char* const createWriterMessage; // "Unable to create the WAV writer."
    static const char* const writeFileMessage;    // "Unable to write the WAV file."
    static const char* const startThreadMessage;  // "Unable to start writing the WAV file."

    using ExportCallback = std::function<void (juce::Result, juce::File)>;

    /** "AudioCapture_YYMMDD_HHMMSS_mmm.wav" from the current local time. Any thread. */
    static juce::String makeTimestampedWavFileName();

    /** The private temporary folder's path (it may not exist). Any thread. */
    static juce::File getTemporaryFolder();

    /** Creates the temporary folder if needed and returns a not yet existing file in
        it, named after the current time ("_2", "_3", ... appended when taken). The file
        itself is not created. Returns the empty juce::File when the folder is unsafe
        (a link, another user's) or cannot be created; exporting to that fails with
        createFileMessage. Message thread in this program; any thread is safe. */
    static juce::File makeTemporaryFile();

    /** Writes the whole buffer to the file, replacing any previous contents. Fails with
        noAudioMessage for a buffer without samples or channels (no file is created),
        createFileMessage when the file cannot be opened, createWriterMessage, or
        writeFileMessage when any write fails, including the last buffered one when the
        file is closed (a full disk). A failed export leaves whatever was written.
        Synchronous, on the calling thread; allocates and does file I/O. */
    static juce::Result exportWav (const juce::AudioBuffer<float>& audio, const juce::File& file);

    /** Writes on a new detached thread and then calls `callback` (when not empty) on
        the message thread with the result and the file, after the file is closed. If
        the thread cannot be started the callback still comes, on the message thread,
        with a failed result (startThreadMessage). Returns at once. Any thread; the
        worker allocates and does file I/O. */
    static void exportWavAsync (juce::AudioBuffer<float> audio, juce::File file, ExportCallback callback);

    /** Remembers `file` as the latest drag-out file and deletes the previous one when
        it is another file. Takes the drag-file mutex; message thread in this program. */
    static void retainLatestDragSource (const juce::File& file);

    /** Forgets the latest drag-out file and deletes the temporary folder with all it
        holds, without following links. Takes the drag-file mutex. */
    static void cleanupTemporaryFiles();

    /** The file last passed to retainLatestDragSource (empty after clean-up). Takes the
        drag-file mutex. */
    static juce::File getLatestDragSource();

    AudioFileExporter() = delete;

private:
    /** Creates the folder (mode 0700) when missing; true when it is then a real folder
        (not a link) owned by this user. */
    static bool prepareTemporaryFolder (const juce::File& folder);
    static bool isOwnPrivateFolder (const juce::File& folder);

    static std::mutex latestDragSourceMutex;
    static juce::File latestDragSource;
};
