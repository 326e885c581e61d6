#pragma once

#include <juce_graphics/juce_graphics.h>

// The four pictures embedded in the plug-in. Each function is a pure function of its
// zoom: no clock, no machine state, noise from fixed seeds only.
//
// `zoom` is the number of output pixels per design pixel along each axis (1 or 2).
// Every picture is designed in the pixels of its 1x size; at zoom 2 the same
// geometry is evaluated at twice the resolution, with anti-aliased edges one output
// pixel wide (so they are sharper), and its noise is drawn so that it has the same
// grain in design pixels. Sizes below are at zoom 1; zoom 2 doubles both sides.
namespace art
{
// 150 x 19200 ARGB: 128 square frames of the knob, frame k turned to
// 215 deg + k / 127 * 289.8 deg clockwise from twelve o'clock.
constexpr int knobFrameCount = 128;
constexpr int knobFrameSide = 150;
juce::Image renderKnobStrip (int zoom);

// Frame `frame` (0 to 127) of that strip alone, 150 x 150: the same pixels as the
// strip's rows 150 * frame to 150 * frame + 149 (at zoom 2, 300 x 300 and twice that).
juce::Image renderKnobFrame (int frame, int zoom);

// 1344 x 768 RGB: dark brushed metal lit from the top centre.
juce::Image renderPanelMetal (int zoom);

// 700 x 108 ARGB: the wide wordmark on a transparent ground.
juce::Image renderWordmark (int zoom);

// 320 x 251 ARGB: the short emblem with transparent surroundings.
juce::Image renderEmblem (int zoom);

// 128 x 128 ARGB: the standalone program's desktop icon, the emblem on a rounded dark
// square (256 x 256 at zoom 2). Not embedded: it goes to packaging/.
juce::Image renderIcon (int zoom);

// Colours of the plug-in's look, so the art sits in the same palette.
namespace palette
{
constexpr uint32_t bg = 0xff0b0b0f;
constexpr uint32_t panel = 0xff111111;
constexpr uint32_t metalLight = 0xffd9d9d9;
constexpr uint32_t metalDark = 0xffb8b8b8;
constexpr uint32_t gold = 0xfff2b705;
constexpr uint32_t goldBright = 0xffffe600;
constexpr uint32_t text = 0xffeaeaea;
} // namespace palette
} // namespace art
