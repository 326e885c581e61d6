#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>


namespace
{
struct ResourceRow
{
    const char* name;
    const char* file;
    const char* data;
    int size;
    int width, height;
    int pngColourType;   // IHDR colour type: 6 = RGBA, 2 = RGB
};

// The embedded pictures in the order of BinaryData::namedResourceList: the three
// pictures the editor decodes whole, then the knob strip's frames in eight groups of
// 16, each group's rows interleaved (tools/artwork/KnobFrameGroups.h).
const ResourceRow resources[] = {
    { "logo_vtx_png",      "logo_vtx.png",      BinaryData::logo_vtx_png,      BinaryData::logo_vtx_pngSize,      320, 251,  6 },
    { "logo_veltrax_png",  "logo_veltrax.png",  BinaryData::logo_veltrax_png,  BinaryData::logo_veltrax_pngSize,  700, 108,  6 },
    { "panel_metal_png",   "panel_metal.png",   BinaryData::panel_metal_png,   BinaryData::panel_metal_pngSize,   1344, 768, 2 },
    { "knob_frames_0_png", "knob_frames_0.png", BinaryData::knob_frames_0_png, BinaryData::knob_frames_0_pngSize, 150, 2400, 6 },
    { "knob_frames_1_png", "knob_frames_1.png", BinaryData::knob_frames_1_png, BinaryData::knob_frames_1_pngSize, 150, 2400, 6 },
    { "knob_frames_2_png", "knob_frames_2.png", BinaryData::knob_frames_2_png, BinaryData::knob_frames_2_pngSize, 150, 2400, 6 },
    { "knob_frames_3_png", "knob_frames_3.png", BinaryData::knob_frames_3_png, BinaryData::knob_frames_3_pngSize, 150, 2400, 6 },
    { "knob_frames_4_png", "knob_frames_4.png", BinaryData::knob_frames_4_png, BinaryData::knob_frames_4_pngSize, 150, 2400, 6 },
    { "knob_frames_5_png", "knob_frames_5.png", BinaryData::knob_frames_5_png, BinaryData::knob_frames_5_pngSize, 150, 2400, 6 },
    { "knob_frames_6_png", "knob_frames_6.png", BinaryData::knob_frames_6_png, BinaryData::knob_frames_6_pngSize, 150, 2400, 6 },
    { "knob_frames_7_png", "knob_frames_7.png", BinaryData::knob_frames_7_png, BinaryData::knob_frames_7_pngSize, 150, 2400, 6 },
};
constexpr int firstKnobFrames = 3;

const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

juce::Image decode (const ResourceRow& row)
{
    juce::MemoryInputStream in (row.data, (size_t) row.size, false);
    return juce::ImageFileFormat::loadFrom (in);
}

uint32_t be32 (const char* p)
{
    auto b = reinterpret_cast<const unsigned char*> (p);
    return (uint32_t) b[0] << 24 | (uint32_t) b[1] << 16 | (uint32_t) b[2] << 8 | b[3];
}
} // namespace

TEST (Resources, ListsNamesAndFileNamesInTableOrder)
{
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], resources[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resources[i].file);
    }
}

TEST (Resources, LookupByNameGivesTheBytesTheirSizeAndTwoTrailingZeros)
{
    for (auto& row : resources)
    {
        SCOPED_TRACE (row.name);
        int size = -1;
        auto* data = BinaryData::getNamedResource (row.name, size);

        ASSERT_EQ (data, row.data);
        ASSERT_EQ (size, row.size);
        EXPECT_EQ (std::memcmp (data, pngSignature, sizeof (pngSignature)), 0);
        EXPECT_EQ (data[size], 0);
        EXPECT_EQ (data[size + 1], 0);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (row.name), row.file);
    }
}

TEST (Resources, LookupIsByNameHashAlone)
{
    // "qBnel_metal_png" raises the first byte by 1 and lowers the second by 31, which
    // leaves h = 31 h + c unchanged: the table answers for "panel_metal_png". Only the
    // original-file-name lookup compares strings.
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("qBnel_metal_png", size), BinaryData::panel_metal_png);
    EXPECT_EQ (size, BinaryData::panel_metal_pngSize);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("qBnel_metal_png"), nullptr);
}

TEST (Resources, UnknownNamesGiveNullAndSizeZero)
{
    // The whole strip and the pictures at twice the resolution are not embedded.
    const char* const badNames[] = { "panel_metal.png", "panel_metal", "PANEL_METAL_PNG", "panel_metal_png ",
                                     "knob_strip_png", "knob_strip_2x_png", "panel_metal_2x_png", "unknown", "", nullptr };

    for (auto* name : badNames)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }
}

TEST (Resources, EachImageIsAn8BitPngWithItsSizeAndChannels)
{
    for (auto& row : resources)
    {
        SCOPED_TRACE (row.name);

        // The header chunk as written: 8 bits per channel, colour type, no interlace.
        ASSERT_GT (row.size, 33);
        EXPECT_EQ (std::memcmp (row.data + 12, "IHDR", 4), 0);
        EXPECT_EQ (be32 (row.data + 16), (uint32_t) row.width);
        EXPECT_EQ (be32 (row.data + 20), (uint32_t) row.height);
        EXPECT_EQ (row.data[24], 8);
        EXPECT_EQ (row.data[25], row.pngColourType);
        EXPECT_EQ (row.data[28], 0);

        const auto image = decode (row);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), row.width);
        EXPECT_EQ (image.getHeight(), row.height);
        EXPECT_EQ (image.hasAlphaChannel(), row.pngColourType == 6);
    }
}

TEST (Resources, LogosSitOnTransparentGround)
{
    for (auto* row : { &resources[0], &resources[1] })
    {
        SCOPED_TRACE (row->name);
        const auto image = decode (*row);
        const int w = image.getWidth(), h = image.getHeight();

        int edgeAlpha = 0, opaque = 0;
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                auto a = image.getPixelAt (x, y).getAlpha();
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    edgeAlpha = std::max (edgeAlpha, (int) a);
                opaque += a == 255 ? 1 : 0;
            }
        }

        EXPECT_EQ (edgeAlpha, 0);
        EXPECT_GT (opaque, w * h / 10);   // the mark itself is solid, not a faint overlay
    }
}

// The frames the editor decodes are the strip's, pixel for pixel: every row of each
// group, put back where the interleaving took it from, against knob_strip.png, the
// whole strip as the artwork's generator drew it (kept beside the groups, not embedded).
TEST (Resources, KnobFramesAreTheStripsFramesPixelForPixel)
{
    const auto strip = juce::ImageFileFormat::loadFrom (juce::File (HALCYRA_SOURCE_DIR).getChildFile ("resources/knob_strip.png"));
    ASSERT_EQ (strip.getWidth(), 150);
    ASSERT_EQ (strip.getHeight(), 19200);
    const juce::Image::BitmapData whole (strip, juce::Image::BitmapData::readOnly);

    constexpr int groups = 8, perGroup = 16, side = 150;
    ASSERT_EQ ((int) std::size (resources) - firstKnobFrames, groups);
    for (int g = 0; g < groups; ++g)
    {
        SCOPED_TRACE (resources[firstKnobFrames + g].name);
        const auto group = decode (resources[firstKnobFrames + g]);
        ASSERT_EQ (group.getFormat(), juce::Image::ARGB);
        const juce::Image::BitmapData rows (group, juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int j = 0; j < perGroup; ++j)
            for (int y = 0; y < side; ++y)
                differing += std::memcmp (rows.getLinePointer (y * perGroup + j),
                                          whole.getLinePointer ((g * perGroup + j) * side + y), (size_t) side * 4) != 0;
        EXPECT_EQ (differing, 0) << "rows differ";
    }
}
