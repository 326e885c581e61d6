#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace VTX
{
// The editor's four pictures, decoded from the embedded PNGs and shared by every
// window of every plug-in instance in the process.
//
// Each picture is decoded on its first request and kept; every later request hands
// out the same juce::Image, a reference-counted handle to one block of pixels, so all
// windows draw the same pixel data and opening another window decodes nothing. The
// 2x pictures are decoded one by one, only when asked for: the 2x knob strip alone is
// 46 MB of pixels. The pixels are shared, not copied: draw them, never draw into them.
//
// Lifetime: the set lives as long as JUCE's GUI runtime, which in a plug-in module
// lasts while any instance of the plug-in exists (each holds a
// ScopedJuceInitialiser_GUI). Closing and reopening windows therefore decodes nothing.
// When the host deletes the last instance, JUCE's shutdown deletes the set with its
// other DeletedAtShutdown objects, before the MessageManager goes and long before the
// module can be unloaded, so no decoded picture outlives the runtime or meets the
// module's static destructors; an instance created later decodes again. A handle a
// caller still holds keeps its own pixels alive.
//
// Threading: the message thread only (or a thread holding the MessageManagerLock,
// which is how JUCE's VST3 wrapper on Linux creates editors): the set is not locked.
class EditorPictures : private juce::DeletedAtShutdown
{
public:
    enum class Picture
    {
        panelMetal, // brushed metal behind the whole window, 1344 x 768 at 1x (RGB)
        knobStrip,  // 128 knob frames stacked, 150 x 19200 at 1x
        wideLogo,   // the maker's wordmark, 700 x 108 at 1x
        shortLogo   // the emblem on the bypass button, 320 x 251 at 1x
    };

    // x2 pictures have twice as many pixels along each side as x1, same content.
    enum class Resolution
    {
        x1,
        x2
    };

    static juce::Image panelMetal (Resolution resolution = Resolution::x1) { return get (Picture::panelMetal, resolution); }
    static juce::Image knobStrip (Resolution resolution = Resolution::x1) { return get (Picture::knobStrip, resolution); }
    static juce::Image wideLogo (Resolution resolution = Resolution::x1) { return get (Picture::wideLogo, resolution); }
    static juce::Image shortLogo (Resolution resolution = Resolution::x1) { return get (Picture::shortLogo, resolution); }

    // The picture, decoded on the first request. An empty image when its resource is
    // missing or does not decode (it is not tried again).
    static juce::Image get (Picture picture, Resolution resolution);

    // The set to draw with when one design pixel covers `effectiveScale` screen pixels
    // (the window's size times the host's display scale): 2x above 1.25.
    static Resolution resolutionFor (float effectiveScale);

    // PNG bytes to an image; empty for a null pointer or bytes that do not decode.
    static juce::Image decode (const char* data, int size);

    //==============================================================================
    // For tests and benchmarks.

    // PNG decodes done since the process started, over every lifetime of the set.
    static int decodeCount();

    // Bytes of decoded pixels the set holds now (0 when it does not exist).
    static size_t decodedBytes();

    static bool isDecoded (Picture picture, Resolution resolution);

    // Deletes the set now, as JUCE's shutdown would: the next request decodes again.
    static void release();

private:
    EditorPictures() = default;
    ~EditorPictures() override;

    struct Slot
    {
        juce::Image image;
        size_t bytes = 0;
        bool tried = false;
    };

    static EditorPictures& instance();
    Slot& slot (Picture picture, Resolution resolution);

    Slot slots[4][2];

    JUCE_DECLARE_NON_COPYABLE (EditorPictures)
};
} // namespace VTX
