#pragma once

#include "KnobFrames.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <memory>

namespace VTX
{
// The editor's four pictures, shared by every window of every plug-in instance in the
// process, each made when a window first asks for it:
//   - at 1x, decoded from the embedded PNGs (BinaryData): the metal and the two logos
//     whole, the knob strip a group of 16 frames at a time (the frames embedded in
//     eight groups, tools/artwork/KnobFrameGroups.h);
//   - at 2x, drawn by the artwork's own code (tools/artwork), which drew the embedded
//     1x set: the same geometry at twice the resolution, nothing of it embedded. Each
//     drawn picture passes through the straight 8-bit colours a PNG stores, so it has
//     the very pixels its PNG would decode to.
// The metal and the logos are kept once made; every later request hands out the same
// juce::Image, a reference-counted handle to one block of pixels, so all windows draw
// the same pixel data and opening another window makes nothing. The knob strip's
// frames are made one by one as the knobs show them, and the most recent few are
// kept (knobFramesKept per resolution; at 1x also the last group decoded), so a
// process holds the frames its knobs show, not the 128 of the strip (46 MB at 2x).
// A dragged knob's 2x frames (15 ms of drawing each) are drawn ahead of it on a thread
// of the frame store's own, the 1x frame standing in until each is there
// (KnobFrames::frameWithoutWaiting), so a drag never waits for a drawing; every other
// request draws on the calling thread, and gets the same pixels.
// The pixels are shared, not copied: draw them, never draw into them.
//
// Lifetime: the set lives as long as JUCE's GUI runtime, which in a plug-in module
// lasts while any instance of the plug-in exists (each holds a
// ScopedJuceInitialiser_GUI). Closing and reopening windows therefore makes nothing
// again. When the host deletes the last instance, JUCE's shutdown deletes the set with
// its other DeletedAtShutdown objects, before the MessageManager goes and long before
// the module can be unloaded, so no picture outlives the runtime or meets the module's
// static destructors; an instance created later makes them again. A handle a caller
// still holds keeps its own pixels alive (a knob strip handle, its frames' store).
//
// Threading: the message thread only (or a thread holding the MessageManagerLock,
// which is how JUCE's VST3 wrapper on Linux creates editors): the set is not locked.
// The 2x frame store's drawing thread touches only its queue and the frames it drew
// (under the store's mutex); it ends with the store, after the frame it is drawing.
class EditorPictures : private juce::DeletedAtShutdown
{
public:
    enum class Picture
    {
        panelMetal, // brushed metal behind the whole window, 1344 x 768 at 1x (RGB)
        knobStrip,  // 128 knob frames, 150 x 150 each at 1x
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
    static KnobFrames knobStrip (Resolution resolution = Resolution::x1);
    static juce::Image wideLogo (Resolution resolution = Resolution::x1) { return get (Picture::wideLogo, resolution); }
    static juce::Image shortLogo (Resolution resolution = Resolution::x1) { return get (Picture::shortLogo, resolution); }

    // The metal or a logo, made on the first request. An empty image when it cannot be
    // made (a resource missing or not decoding; it is not tried again), and always for
    // the knob strip, whose frames come through knobStrip().
    static juce::Image get (Picture picture, Resolution resolution);

    // The set to draw with when one design pixel covers `effectiveScale` screen pixels
    // (the window's size times the host's display scale): 2x above 1.25.
    static Resolution resolutionFor (float effectiveScale);

    // The embedded PNG bytes to an image (PngReader.h: decoded in place, no buffer of
    // the picture's size besides the picture); empty for a null pointer or bytes that
    // do not decode.
    static juce::Image decode (const char* data, int size);

    // Knob frames kept per resolution besides those a caller holds: the knobs of a
    // window and a drag's last steps.
    static constexpr int knobFramesKept = 16;

    //==============================================================================
    // For tests and benchmarks.

    // Pictures made since the process started, over every lifetime of the set: PNG
    // decodes (a group of knob frames counts once) and drawings (a knob frame counts
    // once).
    static int makeCount();

    // Bytes of pixels the set holds now (0 when it does not exist).
    static size_t heldBytes();

    // Whether the set holds pixels of the picture (for the knob strip, any frame).
    static bool isHeld (Picture picture, Resolution resolution);

    // Deletes the set now, as JUCE's shutdown would: the next request makes again.
    static void release();

    // Where the knob frames of one resolution come from and stay (EditorPictures.cpp).
    class FrameStore;

private:
    EditorPictures();
    ~EditorPictures() override;

    struct Slot
    {
        juce::Image image;
        size_t bytes = 0;
        bool tried = false;
    };

    static EditorPictures& instance();
    Slot& slot (Picture picture, Resolution resolution);
    std::shared_ptr<FrameStore>& frames (Resolution resolution);

    Slot slots[4][2];
    std::shared_ptr<FrameStore> frameStores[2];

    JUCE_DECLARE_NON_COPYABLE (EditorPictures)
};
} // namespace VTX
