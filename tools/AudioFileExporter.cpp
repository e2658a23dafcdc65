/*
 * Writes audio buffers as WAV files, either to a chosen path or as drag files in a per-process
 * folder inside a private runtime folder. exportWav checks its input, opens a ReplacementFile and
 * streams blocks through the JUCE WAV writer. It checks every write before committing the file.
 * The async variants run exportWav as a BackgroundWork job, with a second callable that removes
 * the unfinished file and reports it as left behind. One retained drag file is tracked under a
 * mutex, and cleanup removes entries of processes no longer running.
 */
#include "tools/AudioFileExporter.h"
#include "tools/PrivateFolder.h"
#include "tools/ReplacementFile.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// These sentences are what callers show; withReason appends the cause to them.
const char* const AudioFileExporter::noAudioMessage =
    "The selected audio is no longer available in the rolling buffer.";
const char* const AudioFileExporter::createFileMessage = "Unable to create the temporary WAV file.";
const char* const AudioFileExporter::createChosenFileMessage = "Unable to create the WAV file.";
const char* const AudioFileExporter::createWriterMessage = "Unable to create the WAV writer.";
const char* const AudioFileExporter::writeFileMessage = "Unable to write the WAV file.";
const char* const AudioFileExporter::startThreadMessage = "Unable to start writing the WAV file.";
const char* const AudioFileExporter::stoppedReason = "Orvelle was closing";
const char* const AudioFileExporter::leftBehindReason = "the disk did not finish before Orvelle closed";

// Every read or change of latestDragSource below takes this lock.
std::mutex AudioFileExporter::latestDragSourceMutex;
juce::File AudioFileExporter::latestDragSource;

namespace
{
    constexpr size_t streamBufferSize = 32768;
    constexpr int framesPerWriteBlock = 48000; // a stop request is seen within a second of audio
    constexpr int wavQualityOption = 0;
    constexpr mode_t chosenFileMode = 0666; // less the umask, as any program's new file
    constexpr mode_t dragFileMode = 0644;   // readable by drop targets; the folder keeps others out
    constexpr int wavExtensionLength = 4;   // ".wav"

    const char* const runtimeFolderName = "Sondrel";

    /** "Sentence." with a reason becomes "Sentence: reason." */
    juce::String withReason (const char* sentence, const juce::Result& reason)
    {
        // Example: writeFileMessage with the reason "the disk is full" becomes "Unable to write
        // the WAV file: the disk is full."; a passing result or an empty reason leaves the
        // sentence unchanged.
        const juce::String text (sentence);
        if (reason.wasOk() || reason.getErrorMessage().isEmpty())
            return text;

        return text.trimCharactersAtEnd (".") + ": " + reason.getErrorMessage() + ".";
    }

    /** Tells the message thread how an export ended. */
    void postResult (const AudioFileExporter::ExportCallback& callback, juce::Result result, juce::File file)
    {
        if (! callback)
            return;

        // The lambda holds its own copies, so nothing depends on the caller's frame once it
        // returns.
        juce::MessageManager::callAsync ([callback, result, file] { callback (result, file); });
    }

    juce::Result leftBehindResult()
    {
        return juce::Result::fail (
            withReason (AudioFileExporter::writeFileMessage, juce::Result::fail (AudioFileExporter::leftBehindReason)));
    }

    /** Writes every block of the buffer; false at the first failed write or stop request. */
    bool writeBlocks (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& audio,
                      const std::atomic<bool>* stopRequested)
    {
        // Example: 100000 samples go out as 48000, 48000 and 4000 frames, with the stop flag read
        // before each block.
        for (int start = 0; start < audio.getNumSamples(); start += framesPerWriteBlock)
        {
            if (stopRequested != nullptr && stopRequested->load())
                return false;

            const int frames = juce::jmin (framesPerWriteBlock, audio.getNumSamples() - start);
            if (! writer.writeFromAudioSampleBuffer (audio, start, frames))
                return false;
        }

        return true;
    }
} // namespace

juce::String AudioFileExporter::makeTimestampedWavFileName()
{
    const auto now = juce::Time::getCurrentTime();
    // The month gets one added because JUCE counts months from zero, and the year is reduced to
    // two digits, giving names of the form AudioCapture_YYMMDD_HHMMSS_mmm.wav.
    return juce::String::formatted ("AudioCapture_%02d%02d%02d_%02d%02d%02d_%03d.wav", now.getYear() % 100,
                                    now.getMonth() + 1, now.getDayOfMonth(), now.getHours(), now.getMinutes(),
                                    now.getSeconds(), now.getMilliseconds());
}

juce::File AudioFileExporter::getTemporaryFolder() { return PrivateFolder::location (runtimeFolderName); }

juce::File AudioFileExporter::getProcessDragFolder()
{
    // The child is named by the decimal process id, the form belongsToRunningProcess recognises
    // during cleanup.
    return getTemporaryFolder().getChildFile (juce::String ((juce::int64) getpid()));
}

bool AudioFileExporter::isOwnPrivateFolder (const juce::File& folder) { return PrivateFolder::check (folder).wasOk(); }

bool AudioFileExporter::preparePrivateFolder (const juce::File& folder)
{
    return PrivateFolder::prepare (folder).wasOk();
}

bool AudioFileExporter::belongsToRunningProcess (const juce::String& entryName)
{
    // At most nine digits keeps the value within int range for getIntValue.
    if (entryName.isEmpty() || ! entryName.containsOnly ("0123456789") || entryName.length() > 9)
        return false;

    const auto pid = (pid_t) entryName.getIntValue();
    // Zero and negative ids would address process groups through kill, and this process's own
    // folder is not spared by cleanup.
    if (pid <= 0 || pid == getpid())
        return false;

    // Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
    // user.
    return kill (pid, 0) == 0 || errno == EPERM;
}

juce::File AudioFileExporter::makeTemporaryFile()
{
    const auto folder = getProcessDragFolder();
    // The parent is prepared before the child; if either fails, the empty File makes
    // checkBeforeWriting report createFileMessage.
    if (! preparePrivateFolder (getTemporaryFolder()) || ! preparePrivateFolder (folder))
        return {};

    // Drops ".wav" so getNonexistentChildFile can put a number before the extension when the name
    // is taken, without brackets.
    const auto prefix = makeTimestampedWavFileName().dropLastCharacters (wavExtensionLength);
    return folder.getNonexistentChildFile (prefix, ".wav", false);
}

juce::Result AudioFileExporter::checkBeforeWriting (const juce::AudioBuffer<float>& audio, const juce::File& file)
{
    // A buffer without channels holds no audio either (and the writer cannot write it).
    if (audio.getNumSamples() == 0 || audio.getNumChannels() == 0)
        return juce::Result::fail (noAudioMessage);

    if (file == juce::File())
        return juce::Result::fail (createFileMessage);

    return juce::Result::ok();
}

juce::Result AudioFileExporter::exportWav (const juce::AudioBuffer<float>& audio, const juce::File& file,
                                           Destination destination, const std::atomic<bool>* stopRequested,
                                           const ExportMetadata& metadata)
{
    if (const auto usable = checkBeforeWriting (audio, file); usable.failed())
        return usable;

    // A drag file must be new and gets 0644; a chosen file replaces any existing one, following
    // links.
    const bool dragFile = destination == Destination::dragFile;
    ReplacementFile output (file, dragFile ? dragFileMode : chosenFileMode,
                            dragFile ? ReplacementFile::Target::createNew
                                     : ReplacementFile::Target::replaceThroughLinks);

    if (output.getOpenResult().failed())
        return juce::Result::fail (
            withReason (dragFile ? createFileMessage : createChosenFileMessage, output.getOpenResult()));

    auto stream = output.createOutputStream (streamBufferSize);
    juce::WavAudioFormat wav;
    // The rate comes from RollingAudioBuffer and the depth from fileBitsPerSample, and the
    // metadata is built for this frame count.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), (double) RollingAudioBuffer::sampleRate, (unsigned int) audio.getNumChannels(), fileBitsPerSample,
        metadata.toWavMetadata (audio.getNumSamples()), wavQualityOption));
    if (writer == nullptr)
        return juce::Result::fail (createWriterMessage); // the stream and the new file go here

    stream.release(); // the writer owns it now

    const bool written = writeBlocks (*writer, audio, stopRequested);
    writer.reset(); // rewrites the header (and pads an odd length) and writes out the stream

    // A stop is checked first, so it is reported as stoppedReason even when writes also failed.
    if (stopRequested != nullptr && stopRequested->load())
        return juce::Result::fail (withReason (writeFileMessage, juce::Result::fail (stoppedReason)));

    // Every failed write is remembered by the new file, so a short last write after a
    // seemingly good run is caught too.
    auto result = output.getWriteResult();
    // The recorded write error comes before `written`, so a full disk is reported with its cause
    // and not as the bare sentence.
    if (result.failed())
        return juce::Result::fail (withReason (writeFileMessage, result));

    if (! written)
        return juce::Result::fail (writeFileMessage);

    // Commit is reached only after every check has passed; each earlier return leaves the output
    // uncommitted.
    result = output.commit();
    if (result.failed())
        return juce::Result::fail (withReason (writeFileMessage, result));

    // Exactly these bits, whatever the umask narrowed them to; nobody else can reach the
    // private folder to change the file meanwhile.
    if (dragFile)
        chmod (file.getFullPathName().toRawUTF8(), dragFileMode);

    return result;
}

void AudioFileExporter::exportWavAsync (juce::AudioBuffer<float> audio, juce::File file, ExportCallback callback,
                                        BackgroundWork& work, ExportMetadata metadata)
{
    // Shared so that the audio is still here if the job cannot be queued.
    auto shared = std::make_shared<juce::AudioBuffer<float>> (std::move (audio));

    // The job runs exportWav with the worker's stop flag, and the returned completion hands the
    // result to the callback.
    const bool queued = work.post (
        [shared, file, callback, metadata] (const std::atomic<bool>& stop) -> BackgroundWork::Completion
        {
            const auto result = exportWav (*shared, file, Destination::chosenFile, &stop, metadata);
            *shared = {}; // free the copy before the message thread runs
            if (! callback)
                return {};

            return [callback, result, file] { callback (result, file); };
        },
        [file, callback]
        {
            // The chosen path is cleared of its unfinished replacement before the callback hears
            // the left-behind failure.
            ReplacementFile::removeUnfinished (file, ReplacementFile::Target::replaceThroughLinks);
            if (callback)
                callback (leftBehindResult(), file);
        });

    // A refused post still reaches the callback, posted to the message thread.
    if (! queued)
        postResult (callback, juce::Result::fail (startThreadMessage), file);
}

void AudioFileExporter::writeDragFileAsync (AudioReader readAudio, std::shared_ptr<PendingFile> pending,
                                            BackgroundWork& work, ExportMetadata metadata)
{
    const bool queued = work.post (
        [readAudio, pending, metadata] (const std::atomic<bool>& stop) -> BackgroundWork::Completion
        {
            {
                // The audio is read inside the job and lives only in this scope, so it is freed
                // before the completion is returned.
                const auto audio = readAudio();
                pending->setResult (exportWav (audio, pending->getFile(), Destination::dragFile, &stop, metadata));
            }
            return [pending] { pending->announce(); };
        },
        [pending]
        {
            ReplacementFile::removeUnfinished (pending->getFile(), ReplacementFile::Target::createNew);
            pending->setResult (leftBehindResult());
            pending->announce();
        });

    if (! queued)
        pending->setResult (juce::Result::fail (startThreadMessage));
}

// Retaining a different file deletes the previous one; retaining the same file twice keeps it.
void AudioFileExporter::retainLatestDragSource (const juce::File& file)
{
    const std::lock_guard<std::mutex> lock (latestDragSourceMutex);

    if (latestDragSource != juce::File() && latestDragSource != file)
        latestDragSource.deleteFile();

    latestDragSource = file;
}

void AudioFileExporter::cleanupTemporaryFiles()
{
    const std::lock_guard<std::mutex> lock (latestDragSourceMutex);
    // The drag source is forgotten under the lock before the folder is emptied, so
    // getLatestDragSource cannot return a file being deleted.
    latestDragSource = juce::File();

    const auto folder = getTemporaryFolder();
    if (! isOwnPrivateFolder (folder))
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& child = entry.getFile();
        // Entries named after another running process are kept, but symbolic links are always
        // removed, by unlink, without following them.
        if (belongsToRunningProcess (child.getFileName()) && ! child.isSymbolicLink())
            continue;

        if (child.isDirectory() && ! child.isSymbolicLink())
            child.deleteRecursively (false);
        else
            unlink (child.getFullPathName().toRawUTF8());
    }

    rmdir (folder.getFullPathName().toRawUTF8()); // only when empty
}

juce::File AudioFileExporter::getLatestDragSource()
{
    const std::lock_guard<std::mutex> lock (latestDragSourceMutex);
    return latestDragSource;
}
