#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The images embedded in the program, by resource name ("punkdogshell_png" for
    resources/punkdog-shell.png: hyphens dropped, the dot before the extension turned
    into an underscore). Each is decoded on first use and kept until exit; a name that is
    not embedded, or bytes that do not decode, give an invalid image (skins skip it).

    Any thread: a short lock per call; the first call per name allocates and decodes.
    Call it once when a skin's image set is built, not per paint.
*/
class EmbeddedImages
{
public:
    static juce::Image get (const char* resourceName);

    /** Decodes image bytes; an invalid image when they are not a picture. Allocates. */
    static juce::Image decode (const void* data, size_t size);
};
