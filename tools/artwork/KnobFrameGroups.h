#pragma once

#include "Artwork.h"

// How the plug-in embeds the knob strip: its 128 frames in 8 pictures of 16 frames
// each (knob_frames_0.png to knob_frames_7.png, 150 x 2400 at 1x), each picture
// holding its frames' rows interleaved: row 16 y + j is row y of the group's frame j.
// Most of a frame is the same as in the frame before it (only the pointer and the
// knurled skirt move), and the compressor finds each row 16 rows up: the eight files
// take 1.2 MB where the strip's PNG takes 3.3 MB. A window decodes one group at a time,
// for the frames its knobs show, never the whole strip.
namespace art
{
constexpr int knobFramesPerGroup = 16;
constexpr int knobFrameGroups = knobFrameCount / knobFramesPerGroup;
static_assert (knobFrameGroups * knobFramesPerGroup == knobFrameCount);

// The row of a group's picture that holds row `y` of the group's frame `frameInGroup`.
constexpr int knobGroupRow (int frameInGroup, int y)
{
    return y * knobFramesPerGroup + frameInGroup;
}
} // namespace art
