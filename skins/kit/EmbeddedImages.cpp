/*
 * Decodes each embedded resource by name once and serves later calls from one process-wide map
 * under one mutex, while decode turns raw bytes into an image.
 */
#include "skins/kit/EmbeddedImages.h"

#include <BinaryData.h>

#include <map>
#include <mutex>
#include <string>

juce::Image EmbeddedImages::get (const char* resourceName)
{
    static std::mutex lock;
    static std::map<std::string, juce::Image> decoded;

    // The lock is held through the decode, so threads asking for one name decode it once; a failed
    // name is stored as an invalid image too.
    const std::lock_guard<std::mutex> guard (lock);
    const std::string name (resourceName);
    if (const auto found = decoded.find (name); found != decoded.end())
        return found->second;

    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    auto image = data != nullptr ? decode (data, (size_t) size) : juce::Image();
    decoded.emplace (name, image);
    return image;
}

juce::Image EmbeddedImages::decode (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    return juce::ImageFileFormat::loadFrom (data, size);
}
