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

// The embedded pictures in the order of BinaryData::namedResourceList: the 1x set,
// then the same pictures at twice the resolution (row i + 4 is row i at 2x).
const ResourceRow resources[] = {
    { "logo_vtx_png",        "logo_vtx.png",        BinaryData::logo_vtx_png,        BinaryData::logo_vtx_pngSize,        320, 251,   6 },
    { "logo_veltrax_png",    "logo_veltrax.png",    BinaryData::logo_veltrax_png,    BinaryData::logo_veltrax_pngSize,    700, 108,   6 },
    { "panel_metal_png",     "panel_metal.png",     BinaryData::panel_metal_png,     BinaryData::panel_metal_pngSize,     1344, 768,  2 },
    { "knob_strip_png",      "knob_strip.png",      BinaryData::knob_strip_png,      BinaryData::knob_strip_pngSize,      150, 19200, 6 },
    { "logo_vtx_2x_png",     "logo_vtx_2x.png",     BinaryData::logo_vtx_2x_png,     BinaryData::logo_vtx_2x_pngSize,     640, 502,   6 },
    { "logo_veltrax_2x_png", "logo_veltrax_2x.png", BinaryData::logo_veltrax_2x_png, BinaryData::logo_veltrax_2x_pngSize, 1400, 216,  6 },
    { "panel_metal_2x_png",  "panel_metal_2x.png",  BinaryData::panel_metal_2x_png,  BinaryData::panel_metal_2x_pngSize,  2688, 1536, 2 },
    { "knob_strip_2x_png",   "knob_strip_2x.png",   BinaryData::knob_strip_2x_png,   BinaryData::knob_strip_2x_pngSize,   300, 38400, 6 },
};
constexpr int doubleResolutionOffset = 4;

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
    for (auto* row : { &resources[0], &resources[1], &resources[4], &resources[5] })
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
// Premultiplied 8-bit channels (red, green, blue, alpha) of any picture, so that the
// colour of nearly transparent pixels, which nobody sees, weighs nothing.
struct Premultiplied
{
    explicit Premultiplied (const juce::Image& image)
        : width (image.getWidth()), height (image.getHeight()), v ((size_t) (width * height * 4))
    {
        const auto argb = image.convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData data (argb, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
                auto* out = &v[(size_t) ((y * width + x) * 4)];
                out[0] = p->getRed();
                out[1] = p->getGreen();
                out[2] = p->getBlue();
                out[3] = p->getAlpha();
            }
        }
    }

    float at (int x, int y, int channel) const { return v[(size_t) ((y * width + x) * 4 + channel)]; }

    // Luminance over black, 0..1.
    float luminance (int x, int y) const
    {
        return (0.299f * at (x, y, 0) + 0.587f * at (x, y, 1) + 0.114f * at (x, y, 2)) / 255.0f;
    }

    int width, height;
    std::vector<float> v;
};
} // namespace

TEST (Resources, DoubleResolutionPicturesAreTwiceTheSizeAndLookTheSame)
{
    // The 2x picture averaged over 2 x 2 blocks against the 1x picture, channel by
    // channel (premultiplied, 0..255). Measured: mean 0.41 / 0.36 / 0.33 / 0.47 levels
    // (emblem, wordmark, metal, knob strip); over 16 levels apart only at anti-aliased
    // edges of the logos, 0.056 % and 0.080 % of their channels (the 1x wordmark's
    // outline comes out half a pixel wider at the letters' top edges than the 2x one).
    // Independent grain, a moved shape or another shading would be levels off nearly
    // everywhere.
    for (int i = 0; i < doubleResolutionOffset; ++i)
    {
        const auto& single = resources[i];
        const auto& twice = resources[i + doubleResolutionOffset];
        SCOPED_TRACE (twice.name);
        ASSERT_EQ (twice.width, 2 * single.width);
        ASSERT_EQ (twice.height, 2 * single.height);
        EXPECT_EQ (twice.pngColourType, single.pngColourType);

        const Premultiplied a (decode (single)), b (decode (twice));
        ASSERT_EQ (b.width, 2 * a.width);
        ASSERT_EQ (b.height, 2 * a.height);

        double sum = 0.0;
        long far = 0;
        for (int y = 0; y < a.height; ++y)
        {
            for (int x = 0; x < a.width; ++x)
            {
                for (int c = 0; c < 4; ++c)
                {
                    const float down = 0.25f * (b.at (2 * x, 2 * y, c) + b.at (2 * x + 1, 2 * y, c)
                                                + b.at (2 * x, 2 * y + 1, c) + b.at (2 * x + 1, 2 * y + 1, c));
                    const float diff = std::abs (down - a.at (x, y, c));
                    sum += diff;
                    far += diff > 16.0f ? 1 : 0;
                }
            }
        }

        const double channels = 4.0 * a.width * a.height;
        std::printf ("%s downscaled by 2 against 1x: mean %.2f levels, %.3f %% over 16 levels\n", twice.file,
                     sum / channels, 100.0 * (double) far / channels);
        EXPECT_LT (sum / channels, 0.75);
        EXPECT_LT ((double) far / channels, 0.002);
    }
}

namespace
{
struct KnobStrip : ::testing::Test
{
    // The strip at 1x and at 2x: the same 128 frames, 150 and 300 pixels square.
    struct Strip
    {
        juce::Image image;
        int side;
    };

    static void SetUpTestSuite()
    {
        strips[0] = { decode (resources[3]), 150 };
        strips[1] = { decode (resources[3 + doubleResolutionOffset]), 300 };
    }
    static void TearDownTestSuite() { strips[0].image = strips[1].image = {}; }

    static inline Strip strips[2];
    static constexpr int frames = 128;

    // Angle of frame k's pointer, in degrees clockwise from twelve o'clock: the sweep
    // of the look's gold value ring, 289.8 degrees from 215 degrees.
    static double expectedAngle (int k) { return std::fmod (215.0 + k / 127.0 * 289.8, 360.0); }

    // Angle of the brightest pixels of the frame around its centre: the pointer is the
    // one light element on the dark knob.
    static double pointerAngle (const Strip& strip, int k)
    {
        const int side = strip.side;
        const juce::Image::BitmapData data (strip.image, 0, k * side, side, side);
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
    for (const auto& strip : strips)
    {
        const int side = strip.side;
        SCOPED_TRACE (side);
        ASSERT_TRUE (strip.image.isValid());
        ASSERT_EQ (strip.image.getWidth(), side);
        ASSERT_EQ (strip.image.getHeight() % side, 0);
        EXPECT_EQ (strip.image.getHeight() / side, frames);

        for (int k : { 0, 64, 127 })
        {
            SCOPED_TRACE (k);
            const int top = k * side;
            for (auto p : { juce::Point<int> (0, 0), { side - 1, 0 }, { 0, side - 1 }, { side - 1, side - 1 } })
                EXPECT_EQ (strip.image.getPixelAt (p.x, top + p.y).getAlpha(), 0) << p.toString();

            EXPECT_EQ (strip.image.getPixelAt (side / 2, top + side / 2).getAlpha(), 255);
            // The knob reaches near the frame edge.
            EXPECT_EQ (strip.image.getPixelAt (side / 2, top + 4 * side / 150).getAlpha(), 255);
        }
    }
}

TEST_F (KnobStrip, PointerOfEachFrameFollowsTheValueRing)
{
    // Frames 0, 64 and 127 are seven o'clock, straight up and five o'clock; every
    // other frame is checked too, so a frame out of order cannot hide between them.
    // At 2x every frame keeps its 1x angle.
    for (const auto& strip : strips)
    {
        SCOPED_TRACE (strip.side);
        for (int k = 0; k < frames; ++k)
        {
            SCOPED_TRACE (k);
            const auto measured = pointerAngle (strip, k);
            EXPECT_LT (std::abs (std::remainder (measured - expectedAngle (k), 360.0)), 2.0)
                << "measured " << measured << ", expected " << expectedAngle (k);
        }
    }
}

TEST_F (KnobStrip, DoubleResolutionEdgesAreSharperThanThe1xEnlarged)
{
    // The pointer of frame 64 (straight up) and the cap around it, 40 x 60 design
    // pixels: the 2x frame against the 1x frame enlarged twice with bilinear
    // interpolation. The mean squared Laplacian of the luminance measures the energy at
    // the highest frequencies, which sharp edges have and an enlarged picture lacks.
    // Measured: 6.0 times as much in the 2x frame.
    const Premultiplied single (strips[0].image.getClippedImage ({ 0, 64 * 150, 150, 150 }));
    const Premultiplied twice (strips[1].image.getClippedImage ({ 0, 64 * 300, 300, 300 }));

    auto enlarged = [&] (int x, int y)
    {
        const float u = ((float) x + 0.5f) * 0.5f - 0.5f, v = ((float) y + 0.5f) * 0.5f - 0.5f;
        const int x0 = (int) std::floor (u), y0 = (int) std::floor (v);
        const float fx = u - (float) x0, fy = v - (float) y0;
        auto l = [&] (int xx, int yy) { return single.luminance (juce::jlimit (0, 149, xx), juce::jlimit (0, 149, yy)); };
        return (l (x0, y0) * (1.0f - fx) + l (x0 + 1, y0) * fx) * (1.0f - fy)
             + (l (x0, y0 + 1) * (1.0f - fx) + l (x0 + 1, y0 + 1) * fx) * fy;
    };
    auto sharp = [&] (int x, int y) { return twice.luminance (x, y); };

    auto laplacianEnergy = [] (auto&& lum)
    {
        double sum = 0.0;
        int n = 0;
        for (int y = 30; y < 150; ++y)
        {
            for (int x = 110; x < 190; ++x, ++n)
            {
                const double l = 4.0 * lum (x, y) - lum (x - 1, y) - lum (x + 1, y) - lum (x, y - 1) - lum (x, y + 1);
                sum += l * l;
            }
        }
        return sum / n;
    };

    const double ratio = laplacianEnergy (sharp) / laplacianEnergy (enlarged);
    std::printf ("knob patch high-frequency energy, 2x / 1x enlarged: %.2f\n", ratio);
    EXPECT_GT (ratio, 3.0);
}
