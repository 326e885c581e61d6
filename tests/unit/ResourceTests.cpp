#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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

// The embedded pictures in the order of BinaryData::namedResourceList.
const ResourceRow resources[] = {
    { "logo_vtx_png",     "logo_vtx.png",     BinaryData::logo_vtx_png,     BinaryData::logo_vtx_pngSize,     320, 251,   6 },
    { "logo_veltrax_png", "logo_veltrax.png", BinaryData::logo_veltrax_png, BinaryData::logo_veltrax_pngSize, 700, 108,   6 },
    { "panel_metal_png",  "panel_metal.png",  BinaryData::panel_metal_png,  BinaryData::panel_metal_pngSize,  1344, 768,  2 },
    { "knob_strip_png",   "knob_strip.png",   BinaryData::knob_strip_png,   BinaryData::knob_strip_pngSize,   150, 19200, 6 },
};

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
    // "lOob_strip_png" raises the first byte by 1 and lowers the second by 31, which
    // leaves h = 31 h + c unchanged: the table answers for "knob_strip_png". Only
    // the original-file-name lookup compares strings.
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("lOob_strip_png", size), BinaryData::knob_strip_png);
    EXPECT_EQ (size, BinaryData::knob_strip_pngSize);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("lOob_strip_png"), nullptr);
}

TEST (Resources, UnknownNamesGiveNullAndSizeZero)
{
    const char* const badNames[] = { "knob_strip.png", "knob_strip", "KNOB_STRIP_PNG", "knob_strip_png ",
                                     "unknown", "", nullptr };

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

namespace
{
struct KnobStrip : ::testing::Test
{
    static void SetUpTestSuite() { strip = decode (resources[3]); }
    static void TearDownTestSuite() { strip = {}; }

    static inline juce::Image strip;
    static constexpr int side = 150;
    static constexpr int frames = 128;

    // Angle of frame k's pointer, in degrees clockwise from twelve o'clock: the sweep
    // of the look's gold value ring, 289.8 degrees from 215 degrees.
    static double expectedAngle (int k) { return std::fmod (215.0 + k / 127.0 * 289.8, 360.0); }

    // Angle of the brightest pixels of the frame around its centre: the pointer is the
    // one light element on the dark knob.
    static double pointerAngle (int k)
    {
        const juce::Image::BitmapData data (strip, 0, k * side, side, side);
        auto brightness = [&] (int x, int y)
        {
            auto c = data.getPixelColour (x, y);
            return c.getFloatAlpha() * (0.299f * c.getFloatRed() + 0.587f * c.getFloatGreen() + 0.114f * c.getFloatBlue());
        };

        float peak = 0.0f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                peak = std::max (peak, brightness (x, y));

        double sx = 0.0, sy = 0.0;
        for (int y = 0; y < side; ++y)
        {
            for (int x = 0; x < side; ++x)
            {
                if (brightness (x, y) < 0.85f * peak)
                    continue;

                sx += x + 0.5 - side * 0.5;
                sy += y + 0.5 - side * 0.5;
            }
        }

        auto degrees = std::atan2 (sx, -sy) * 180.0 / juce::MathConstants<double>::pi;
        return degrees < 0.0 ? degrees + 360.0 : degrees;
    }
};
} // namespace

TEST_F (KnobStrip, Holds128SquareFramesTransparentOutsideTheKnob)
{
    ASSERT_TRUE (strip.isValid());
    ASSERT_EQ (strip.getWidth(), side);
    ASSERT_EQ (strip.getHeight() % side, 0);
    EXPECT_EQ (strip.getHeight() / side, frames);

    for (int k : { 0, 64, 127 })
    {
        SCOPED_TRACE (k);
        const int top = k * side;
        for (auto p : { juce::Point<int> (0, 0), { side - 1, 0 }, { 0, side - 1 }, { side - 1, side - 1 } })
            EXPECT_EQ (strip.getPixelAt (p.x, top + p.y).getAlpha(), 0) << p.toString();

        EXPECT_EQ (strip.getPixelAt (side / 2, top + side / 2).getAlpha(), 255);
        EXPECT_EQ (strip.getPixelAt (side / 2, top + 4).getAlpha(), 255);   // the knob reaches near the frame edge
    }
}

TEST_F (KnobStrip, PointerOfEachFrameFollowsTheValueRing)
{
    // Frames 0, 64 and 127 are seven o'clock, straight up and five o'clock; every
    // other frame is checked too, so a frame out of order cannot hide between them.
    for (int k = 0; k < frames; ++k)
    {
        SCOPED_TRACE (k);
        auto diff = std::remainder (pointerAngle (k) - expectedAngle (k), 360.0);
        EXPECT_LT (std::abs (diff), 2.0) << "measured " << pointerAngle (k) << ", expected " << expectedAngle (k);
    }
}
