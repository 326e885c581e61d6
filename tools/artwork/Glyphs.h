#pragma once

#include <juce_graphics/juce_graphics.h>

// The maker's lettering, drawn from straight strokes and arcs rather than from a
// font, so the wordmark looks the same on every machine and never depends on
// which typefaces are installed.
namespace art
{
struct Lettering
{
    juce::Path letters;   // the letter shapes (silver)
    juce::Path accents;   // the gold bar that stands in for the A's crossbar
    float width = 0;      // overall advance, in pixels
};

// Lays out `text` (only the letters A E L R T V X exist) with the given cap height,
// its top-left corner at the origin. `tracking` is the gap between letters as a
// fraction of the cap height; fixed kerning pairs are applied on top.
Lettering layOut (const char* text, float capHeight, float tracking);
} // namespace art
