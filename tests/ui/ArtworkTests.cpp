// The editor's pictures as the windows get them (EditorPictures): the knob's 128
// frames and where their pointers point, at 1x (decoded) and at 2x (drawn when a
// window needs them), and the 2x pictures against the 1x ones: the same picture, the
// edges sharper.
#include "ui/EditorPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using VTX::EditorPictures;
using Picture = EditorPictures::Picture;
using Resolution = EditorPictures::Resolution;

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

// Per channel, how far the 2x picture averaged over 2 x 2 blocks lies from the 1x
// picture: the mean, in levels of 255, and the share of channels over 16 levels apart.
struct Likeness
{
    double mean = 0.0, far = 0.0;
};

Likeness likeness (const juce::Image& single, const juce::Image& twice)
{
    const Premultiplied a (single), b (twice);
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
    return { sum / channels, (double) far / channels };
}

// The knob's frames at 1x and at 2x, as the look gets them, each frame made when a
// test first asks for it and then held here for the suite (the editor keeps only the
// frames its knobs show; a 2x frame takes 15 ms to draw).
struct KnobStrip : ::testing::Test
{
    struct Strip
    {
        std::vector<juce::Image> frames;
        int side;

        const juce::Image& frame (int k)
        {
            auto& f = frames[(size_t) k];
            if (! f.isValid())
                f = EditorPictures::knobStrip (side == 300 ? Resolution::x2 : Resolution::x1).frame (k);
            return f;
        }
    };

    static void SetUpTestSuite()
    {
        strips[0] = { std::vector<juce::Image> ((size_t) frames), 150 };
        strips[1] = { std::vector<juce::Image> ((size_t) frames), 300 };
    }
    static void TearDownTestSuite()
    {
        strips[0].frames.clear();
        strips[1].frames.clear();
        EditorPictures::release();
    }

    static inline Strip strips[2];
    static constexpr int frames = 128;

    // Angle of frame k's pointer, in degrees clockwise from twelve o'clock: the sweep
    // of the look's gold value ring, 289.8 degrees from 215 degrees.
    static double expectedAngle (int k) { return std::fmod (215.0 + k / 127.0 * 289.8, 360.0); }

    // Angle of the brightest pixels of the frame around its centre: the pointer is the
    // one light element on the dark knob.
    static double pointerAngle (Strip& strip, int k)
    {
        const int side = strip.side;
        const juce::Image::BitmapData data (strip.frame (k), juce::Image::BitmapData::readOnly);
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

TEST_F (KnobStrip, EachOf128FramesIsTheKnobWithItsPointerOnTheValueRing)
{
    // Square, transparent outside the knob; frames 0, 64 and 127 point to seven
    // o'clock, straight up and five o'clock, and every other frame is checked too, so a
    // frame out of order cannot hide between them. At 2x every frame keeps its 1x angle.
    for (auto& strip : strips)
    {
        const int side = strip.side;
        SCOPED_TRACE (side);
        ASSERT_EQ (EditorPictures::knobStrip (side == 300 ? Resolution::x2 : Resolution::x1).count(), frames);

        for (int k = 0; k < frames; ++k)
        {
            SCOPED_TRACE (k);
            const auto& frame = strip.frame (k);
            ASSERT_TRUE (frame.isValid());
            ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (side, side));
            EXPECT_EQ (frame.getFormat(), juce::Image::ARGB);
            for (auto p : { juce::Point<int> (0, 0), { side - 1, 0 }, { 0, side - 1 }, { side - 1, side - 1 } })
                EXPECT_EQ (frame.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

            EXPECT_EQ (frame.getPixelAt (side / 2, side / 2).getAlpha(), 255);
            // The knob reaches near the frame edge.
            EXPECT_EQ (frame.getPixelAt (side / 2, 4 * side / 150).getAlpha(), 255);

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
    const Premultiplied single (strips[0].frame (64));
    const Premultiplied twice (strips[1].frame (64));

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

TEST_F (KnobStrip, DoubleResolutionPicturesLookLikeTheirSingleResolutionOnes)
{
    // The 2x picture averaged over 2 x 2 blocks against the 1x picture, channel by
    // channel (premultiplied, 0..255). Measured: mean 0.41 / 0.36 / 0.33 / 0.47 levels
    // (emblem, wordmark, metal, knob strip); over 16 levels apart only at anti-aliased
    // edges of the logos, 0.056 % and 0.080 % of their channels (the 1x wordmark's
    // outline comes out half a pixel wider at the letters' top edges than the 2x one).
    // Independent grain, a moved shape or another shading would be levels off nearly
    // everywhere.
    struct Row
    {
        const char* what;
        juce::Image single, twice;
    };
    std::vector<Row> rows;
    for (auto picture : { Picture::shortLogo, Picture::wideLogo, Picture::panelMetal })
        rows.push_back ({ picture == Picture::shortLogo ? "emblem" : picture == Picture::wideLogo ? "wordmark" : "metal",
                          EditorPictures::get (picture, Resolution::x1), EditorPictures::get (picture, Resolution::x2) });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ASSERT_TRUE (row.single.isValid());
        ASSERT_EQ (row.twice.getBounds(), row.single.getBounds() * 2);
        EXPECT_EQ (row.twice.getFormat(), row.single.getFormat());
        const auto l = likeness (row.single, row.twice);
        std::printf ("%s at 2x, downscaled by 2, against 1x: mean %.2f levels, %.3f %% over 16 levels\n", row.what, l.mean,
                     100.0 * l.far);
        EXPECT_LT (l.mean, 0.75);
        EXPECT_LT (l.far, 0.002);
    }

    // The knob: every eighth frame, the pointer all round the sweep.
    double mean = 0.0, far = 0.0;
    constexpr int step = 8;
    for (int k = 0; k < frames; k += step)
    {
        const auto l = likeness (strips[0].frame (k), strips[1].frame (k));
        mean += l.mean * step / frames;
        far += l.far * step / frames;
    }
    std::printf ("knob frames at 2x, downscaled by 2, against 1x: mean %.2f levels, %.3f %% over 16 levels\n", mean,
                 100.0 * far);
    EXPECT_LT (mean, 0.75);
    EXPECT_LT (far, 0.002);
}
