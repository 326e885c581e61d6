#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace VTX
{
// The frames a knob is drawn from: `count` square pictures of the knob turned step by
// step along the value ring's sweep, frame 0 at its start. The look draws the frame
// of a knob's position and asks for nothing else, so where the frames come from is
// the owner's business:
//   - a filmstrip image, square frames stacked vertically (frame side = image width,
//     frames = height / width, at least one), which is what assigning a juce::Image
//     makes, so `look.knobStrip = strip` works as it always has;
//   - frames made on request (EditorPictures: decoded or drawn one at a time, so the
//     process holds only the frames its knobs show, never the whole strip).
// An empty KnobFrames has no frames: the look then draws its fallback.
//
// Threading: the message thread, as painting is; a frame source is called there.
class KnobFrames
{
public:
    using Source = std::function<juce::Image (int index)>;

    // A frame to show now: the one asked for (exact), or one of the same angle that
    // stands in for it while that one is being made.
    struct Shown
    {
        juce::Image image;
        bool exact = true;
    };
    using SourceWithoutWaiting = std::function<Shown (int index)>;

    KnobFrames() = default;
    KnobFrames (const juce::Image& strip); // converting on purpose: see above
    KnobFrames (int count, int side, Source source, SourceWithoutWaiting withoutWaiting = nullptr);

    bool isValid() const { return frames > 0; }
    int count() const { return frames; }
    int side() const { return frameSide; }

    // Frame `index` (0 to count() - 1), side() pixels square (a strip shorter than
    // one frame gives what it has); an empty image for an index outside that range or
    // when the source cannot make it.
    juce::Image frame (int index) const;

    // Frame `index` without waiting for it where making it takes long (a dragged knob's
    // 2x frames, drawn: 15 ms each): a stand-in meanwhile (exact false; ask again a
    // moment later). Otherwise frame (index), exact.
    Shown frameWithoutWaiting (int index) const;

private:
    int frames = 0, frameSide = 0;
    juce::Image strip;
    Source source;
    SourceWithoutWaiting withoutWaiting;
};
} // namespace VTX
