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
#include <system_error>
#include <thread>
#include <unistd.h>

const char* const AudioFileExporter::noAudioMessage =
    "The selected audio is no longer available in the rolling buffer.";
const char* const AudioFileExporter::createFileMessage = "Unable to create the temporary WAV file.";
const char* const AudioFileExporter::createChosenFileMessage = "Unable to create the WAV file.";
const char* const AudioFileExporter::createWriterMessage = "Unable to create the WAV writer.";
const char* const AudioFileExporter::writeFileMessage = "Unable to write the WAV file.";
const char* const AudioFileExporter::startThreadMessage = "Unable to start writing the WAV file.";

std::mutex AudioFileExporter::latestDragSourceMutex;
juce::File AudioFileExporter::latestDragSource;

namespace
{
    constexpr size_t streamBufferSize = 32768;
    constexpr int wavQualityOption = 0;
    constexpr mode_t chosenFileMode = 0666; // less the umask, as any program's new file
    constexpr mode_t dragFileMode = 0600;
    constexpr int wavExtensionLength = 4; // ".wav"

    const char* const runtimeFolderName = "Sondrel";

    /** "Sentence." with a reason becomes "Sentence: reason." */
    juce::String withReason (const char* sentence, const juce::Result& reason)
    {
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

        juce::MessageManager::callAsync ([callback, result, file] { callback (result, file); });
    }
} // namespace

juce::String AudioFileExporter::makeTimestampedWavFileName()
{
    const auto now = juce::Time::getCurrentTime();
    return juce::String::formatted ("AudioCapture_%02d%02d%02d_%02d%02d%02d_%03d.wav", now.getYear() % 100,
                                    now.getMonth() + 1, now.getDayOfMonth(), now.getHours(), now.getMinutes(),
                                    now.getSeconds(), now.getMilliseconds());
}

juce::File AudioFileExporter::getTemporaryFolder() { return PrivateFolder::location (runtimeFolderName); }

juce::File AudioFileExporter::getProcessDragFolder()
{
    return getTemporaryFolder().getChildFile (juce::String ((juce::int64) getpid()));
}

bool AudioFileExporter::isOwnPrivateFolder (const juce::File& folder) { return PrivateFolder::check (folder).wasOk(); }

bool AudioFileExporter::preparePrivateFolder (const juce::File& folder)
{
    return PrivateFolder::prepare (folder).wasOk();
}

bool AudioFileExporter::belongsToRunningProcess (const juce::String& entryName)
{
    if (entryName.isEmpty() || ! entryName.containsOnly ("0123456789") || entryName.length() > 9)
        return false;

    const auto pid = (pid_t) entryName.getIntValue();
    if (pid <= 0 || pid == getpid())
        return false;

    return kill (pid, 0) == 0 || errno == EPERM;
}

juce::File AudioFileExporter::makeTemporaryFile()
{
    const auto folder = getProcessDragFolder();
    if (! preparePrivateFolder (getTemporaryFolder()) || ! preparePrivateFolder (folder))
        return {};

    const auto prefix = makeTimestampedWavFileName().dropLastCharacters (wavExtensionLength);
    return folder.getNonexistentChildFile (prefix, ".wav", false);
}

juce::Result AudioFileExporter::exportWav (const juce::AudioBuffer<float>& audio, const juce::File& file,
                                           Destination destination)
{
    // A buffer without channels holds no audio either (and the writer cannot write it).
    if (audio.getNumSamples() == 0 || audio.getNumChannels() == 0)
        return juce::Result::fail (noAudioMessage);

    if (file == juce::File())
        return juce::Result::fail (createFileMessage);

    const bool dragFile = destination == Destination::dragFile;
    ReplacementFile output (file, dragFile ? dragFileMode : chosenFileMode,
                            dragFile ? ReplacementFile::Target::createNew
                                     : ReplacementFile::Target::replaceThroughLinks);

    if (output.getOpenResult().failed())
        return juce::Result::fail (
            withReason (dragFile ? createFileMessage : createChosenFileMessage, output.getOpenResult()));

    auto stream = output.createOutputStream (streamBufferSize);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), (double) RollingAudioBuffer::sampleRate, (unsigned int) audio.getNumChannels(), fileBitsPerSample,
        juce::StringPairArray(), wavQualityOption));
    if (writer == nullptr)
        return juce::Result::fail (createWriterMessage); // the stream and the new file go here

    stream.release(); // the writer owns it now

    const bool written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset(); // rewrites the header (and pads an odd length) and writes out the stream

    // Every failed write is remembered by the new file, so a short last write after a
    // seemingly good run is caught too.
    auto result = output.getWriteResult();
    if (result.failed())
        return juce::Result::fail (withReason (writeFileMessage, result));

    if (! written)
        return juce::Result::fail (writeFileMessage);

    result = output.commit();
    return result.wasOk() ? result : juce::Result::fail (withReason (writeFileMessage, result));
}

void AudioFileExporter::exportWavAsync (juce::AudioBuffer<float> audio, juce::File file, ExportCallback callback)
{
    struct Job
    {
        juce::AudioBuffer<float> audio;
        juce::File file;
        ExportCallback callback;
    };

    // Shared so that the job is still here if the thread cannot be started.
    auto job = std::make_shared<Job> (Job { std::move (audio), std::move (file), std::move (callback) });

    try
    {
        std::thread (
            [job]
            {
                const auto result = exportWav (job->audio, job->file);
                job->audio = {}; // free the copy before the message thread runs
                postResult (job->callback, result, job->file);
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        postResult (job->callback, juce::Result::fail (startThreadMessage), job->file);
    }
}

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
    latestDragSource = juce::File();

    const auto folder = getTemporaryFolder();
    if (! isOwnPrivateFolder (folder))
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& child = entry.getFile();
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
