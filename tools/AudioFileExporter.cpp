#include "tools/AudioFileExporter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

const char* const AudioFileExporter::noAudioMessage = "The selected audio is no longer available in the rolling buffer.";
const char* const AudioFileExporter::createFileMessage = "Unable to create the temporary WAV file.";
const char* const AudioFileExporter::createWriterMessage = "Unable to create the WAV writer.";
const char* const AudioFileExporter::writeFileMessage = "Unable to write the WAV file.";
const char* const AudioFileExporter::startThreadMessage = "Unable to start writing the WAV file.";

std::mutex AudioFileExporter::latestDragSourceMutex;
juce::File AudioFileExporter::latestDragSource;

namespace
{
constexpr size_t streamBufferSize = 32768;
constexpr int wavQualityOption = 0;
constexpr mode_t privateFolderMode = 0700;
constexpr int wavExtensionLength = 4; // ".wav"

const char* const runtimeFolderName = "Sondrel";
const char* const sharedTempFolderPrefix = "Sondrel-";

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
    return juce::String::formatted ("AudioCapture_%02d%02d%02d_%02d%02d%02d_%03d.wav",
                                    now.getYear() % 100,
                                    now.getMonth() + 1,
                                    now.getDayOfMonth(),
                                    now.getHours(),
                                    now.getMinutes(),
                                    now.getSeconds(),
                                    now.getMilliseconds());
}

juce::File AudioFileExporter::getTemporaryFolder()
{
    const char* runtimeDirectory = std::getenv ("XDG_RUNTIME_DIR");

    if (runtimeDirectory != nullptr && juce::File::isAbsolutePath (juce::CharPointer_UTF8 (runtimeDirectory)))
        return juce::File (juce::CharPointer_UTF8 (runtimeDirectory)).getChildFile (runtimeFolderName);

    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile (sharedTempFolderPrefix + juce::String ((juce::int64) geteuid()));
}

bool AudioFileExporter::isOwnPrivateFolder (const juce::File& folder)
{
    struct stat info {};
    if (lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    return S_ISDIR (info.st_mode) && info.st_uid == geteuid();
}

bool AudioFileExporter::prepareTemporaryFolder (const juce::File& folder)
{
    if (mkdir (folder.getFullPathName().toRawUTF8(), privateFolderMode) != 0 && errno != EEXIST)
        return false;

    return isOwnPrivateFolder (folder);
}

juce::File AudioFileExporter::makeTemporaryFile()
{
    const auto folder = getTemporaryFolder();
    if (! prepareTemporaryFolder (folder))
        return {};

    const auto prefix = makeTimestampedWavFileName().dropLastCharacters (wavExtensionLength);
    return folder.getNonexistentChildFile (prefix, ".wav", false);
}

juce::Result AudioFileExporter::exportWav (const juce::AudioBuffer<float>& audio, const juce::File& file)
{
    // A buffer without channels holds no audio either (and the writer cannot write it).
    if (audio.getNumSamples() == 0 || audio.getNumChannels() == 0)
        return juce::Result::fail (noAudioMessage);

    if (file == juce::File())
        return juce::Result::fail (createFileMessage);

    // The stream opens an existing file at its end: start from the beginning and drop
    // the old contents, so the file holds only the new WAV data.
    auto stream = file.createOutputStream (streamBufferSize);
    if (stream == nullptr)
        return juce::Result::fail (createFileMessage);

    if (stream->getPosition() > 0 && (! stream->setPosition (0) || stream->truncate().failed()))
        return juce::Result::fail (createFileMessage);

    auto* fileStream = stream.get();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (fileStream,
                                                                          (double) RollingAudioBuffer::sampleRate,
                                                                          (unsigned int) audio.getNumChannels(),
                                                                          fileBitsPerSample,
                                                                          juce::StringPairArray(),
                                                                          wavQualityOption));
    if (writer == nullptr)
        return juce::Result::fail (createWriterMessage); // the stream is destroyed here

    stream.release(); // the writer owns it now

    bool written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

    // The stream's last buffered write fails silently: a failed write shows only in the
    // stream's status, a short one only in the file's size. flush() writes the header
    // and everything buffered, so both can be checked before calling the file complete.
    if (written)
        written = writer->flush() && fileStream->getStatus().wasOk();

    const auto expectedSize = fileStream->getPosition();
    writer.reset(); // rewrites the header (and pads an odd length) and closes the file

    if (! written || file.getSize() < expectedSize)
        return juce::Result::fail (writeFileMessage);

    return juce::Result::ok();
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
        std::thread ([job]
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
    if (isOwnPrivateFolder (folder))
        folder.deleteRecursively (false);
}

juce::File AudioFileExporter::getLatestDragSource()
{
    const std::lock_guard<std::mutex> lock (latestDragSourceMutex);
    return latestDragSource;
}
