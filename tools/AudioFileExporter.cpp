#include "tools/AudioFileExporter.h"

const char* const AudioFileExporter::noAudioMessage = "The selected audio is no longer available in the rolling buffer.";
const char* const AudioFileExporter::createFileMessage = "Unable to create the temporary WAV file.";
const char* const AudioFileExporter::createWriterMessage = "Unable to create the WAV writer.";
const char* const AudioFileExporter::writeFileMessage = "Unable to write the WAV file.";

std::mutex AudioFileExporter::latestDragSourceMutex;
juce::File AudioFileExporter::latestDragSource;

juce::String AudioFileExporter::makeTimestampedWavFileName() { return {}; }
juce::File AudioFileExporter::getTemporaryFolder() { return {}; }
juce::File AudioFileExporter::makeTemporaryFile() { return {}; }
juce::Result AudioFileExporter::exportWav (const juce::AudioBuffer<float>&, const juce::File&) { return juce::Result::fail (createFileMessage); }
juce::Result AudioFileExporter::writeWav (const juce::AudioBuffer<float>&, const juce::File&) { return juce::Result::fail (createFileMessage); }
void AudioFileExporter::exportWavAsync (juce::AudioBuffer<float>, juce::File, ExportCallback) {}
void AudioFileExporter::retainLatestDragSource (const juce::File&) {}
void AudioFileExporter::cleanupTemporaryFiles() {}
juce::File AudioFileExporter::getLatestDragSource() { return {}; }
