// The pictures shared by every window in the process: each made once and handed out as
// one block of pixels, the 2x set only on request, the knob's frames one by one with
// only the last few kept, and the bytes they hold.
#include "BinaryData.h"
#include "ui/EditorPictures.h"

#include <gtest/gtest.h>

using namespace VTX;

using VTX::EditorPictures;
using Picture = EditorPictures::Picture;
using Resolution = EditorPictures::Resolution;

namespace
{
struct PictureRow
{
    const char* what;
    Picture picture;
    juce::Image (*accessor) (Resolution);
    int width, height;   // at 1x
    int bytesPerPixel;   // RGB for the opaque metal, ARGB for the rest
};

const PictureRow pictures[] = {
    { "panel metal", Picture::panelMetal, EditorPictures::panelMetal, 1344, 768, 3 },
    { "wide logo", Picture::wideLogo, EditorPictures::wideLogo, 700, 108, 4 },
    { "short logo", Picture::shortLogo, EditorPictures::shortLogo, 320, 251, 4 },
};

size_t expectedBytes (int width, int height, int bytesPerPixel)
{
    // Software image rows are padded to whole 32-bit words (none of these needs any).
    const size_t line = ((size_t) (bytesPerPixel * width) + 3u) & ~(size_t) 3u;
    return line * (size_t) height;
}

constexpr size_t frameBytes1x = 150u * 150u * 4u, frameBytes2x = 300u * 300u * 4u;
// A decoded group of 16 frames at 1x.
constexpr size_t groupBytes = 16u * frameBytes1x;

// Each test starts from nothing made, as a process whose first window opens.
struct SharedPictures : ::testing::Test
{
    void SetUp() override { EditorPictures::release(); }
    void TearDown() override { EditorPictures::release(); }
};
} // namespace

TEST_F (SharedPictures, EachPictureIsMadeOnceAndEveryRequestGetsTheSamePixels)
{
    const int before = EditorPictures::makeCount();
    size_t bytes = 0;

    for (const auto& row : pictures)
    {
        for (auto [resolution, zoom] : { std::pair { Resolution::x1, 1 }, std::pair { Resolution::x2, 2 } })
        {
            SCOPED_TRACE (juce::String (row.what) + " at " + juce::String (zoom) + "x");
            const auto first = row.accessor (resolution);
            ASSERT_TRUE (first.isValid());
            EXPECT_EQ (first.getWidth(), row.width * zoom);
            EXPECT_EQ (first.getHeight(), row.height * zoom);
            EXPECT_EQ (first.hasAlphaChannel(), row.bytesPerPixel == 4);

            // Many windows ask; all of them get the one block of pixels.
            for (int i = 0; i < 50; ++i)
            {
                const auto again = EditorPictures::get (row.picture, resolution);
                ASSERT_EQ (again.getPixelData(), first.getPixelData());
            }

            bytes += expectedBytes (row.width * zoom, row.height * zoom, row.bytesPerPixel);
            EXPECT_EQ (EditorPictures::heldBytes(), bytes);
        }
    }

    EXPECT_EQ (EditorPictures::makeCount() - before, 6);
    // 3.7 MB at 1x, 14.9 MB at 2x: the metal and the logos; the knob holds only frames.
    EXPECT_EQ (bytes, 18'601'280u);
    EXPECT_FALSE (EditorPictures::get (Picture::knobStrip, Resolution::x1).isValid());
}

TEST_F (SharedPictures, KnobFramesAreMadeAsTheKnobsShowThemAndOnlyTheLastFewKept)
{
    // At 1x a frame decodes its group of 16 once; the group's other frames come from it.
    const auto strip = EditorPictures::knobStrip (Resolution::x1);
    ASSERT_EQ (strip.count(), 128);
    EXPECT_EQ (strip.side(), 150);
    int made = EditorPictures::makeCount();
    const auto frame64 = strip.frame (64);
    ASSERT_EQ (frame64.getBounds(), juce::Rectangle<int> (150, 150));
    EXPECT_EQ (EditorPictures::makeCount(), made + 1);
    for (int k = 65; k < 80; ++k)
        EXPECT_TRUE (strip.frame (k).isValid());
    EXPECT_EQ (EditorPictures::makeCount(), made + 1);
    EXPECT_EQ (EditorPictures::heldBytes(), groupBytes + 16 * frameBytes1x);
    (void) strip.frame (0);
    EXPECT_EQ (EditorPictures::makeCount(), made + 2);

    // Another window's handle gets the frame the first one got, made once.
    EXPECT_EQ (EditorPictures::knobStrip (Resolution::x1).frame (0).getPixelData(), strip.frame (0).getPixelData());
    EXPECT_EQ (EditorPictures::makeCount(), made + 2);
    EXPECT_FALSE (strip.frame (-1).isValid());
    EXPECT_FALSE (strip.frame (128).isValid());

    // At 2x each frame is drawn once while kept; a knob turned through twice as many
    // frames as are kept leaves the last ones, which a window's repaint then finds.
    const auto twice = EditorPictures::knobStrip (Resolution::x2);
    EXPECT_EQ (twice.side(), 300);
    made = EditorPictures::makeCount();
    const auto held1x = EditorPictures::heldBytes();
    constexpr int turned = 2 * EditorPictures::knobFramesKept;
    for (int k = 0; k < turned; ++k)
        ASSERT_EQ (twice.frame (k).getBounds(), juce::Rectangle<int> (300, 300)) << k;
    EXPECT_EQ (EditorPictures::makeCount(), made + turned);
    EXPECT_EQ (EditorPictures::heldBytes() - held1x, EditorPictures::knobFramesKept * frameBytes2x);
    for (int k = turned - 1; k >= turned - EditorPictures::knobFramesKept; --k)
        (void) twice.frame (k);
    EXPECT_EQ (EditorPictures::makeCount(), made + turned);
    (void) twice.frame (0);
    EXPECT_EQ (EditorPictures::makeCount(), made + turned + 1);
}

// A dragged knob at 2x never waits for a frame: the 1x frame of the same angle stands
// in while the 2x one is drawn on another thread, followed by the frames the drag is
// heading for; once drawn, each is the very frame a window waiting for it would get.
TEST_F (SharedPictures, ADraggedKnobsDoubleResolutionFramesAreDrawnAheadOfIt)
{
    const auto twice = EditorPictures::knobStrip (Resolution::x2);
    const auto once = EditorPictures::knobStrip (Resolution::x1);
    const auto samePixels = [] (const juce::Image& a, const juce::Image& b) {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return false;
        return true;
    };
    const auto waitForExact = [&] (int index) {
        for (int tries = 0; tries < 3000; ++tries) // a minute at most: a loaded machine draws late
        {
            const auto shown = twice.frameWithoutWaiting (index);
            if (shown.exact)
                return shown.image;
            juce::Thread::sleep (20);
        }
        return juce::Image();
    };

    // The drag's first step: the 1x frame at once.
    const auto first = twice.frameWithoutWaiting (40);
    EXPECT_FALSE (first.exact);
    EXPECT_TRUE (samePixels (first.image, once.frame (40)));

    // The frame comes drawn, then those above it with nothing more asked: each shown
    // at once when the drag reaches it, nothing drawn twice.
    const auto exact40 = waitForExact (40);
    ASSERT_TRUE (exact40.isValid());
    const auto heldWith40 = EditorPictures::heldBytes();
    for (int tries = 0; tries < 3000 && EditorPictures::heldBytes() < heldWith40 + 5 * frameBytes2x; ++tries)
        juce::Thread::sleep (20);
    ASSERT_GE (EditorPictures::heldBytes(), heldWith40 + 5 * frameBytes2x);
    juce::Image exact45;
    for (int k = 41; k <= 45; ++k)
    {
        const auto shown = twice.frameWithoutWaiting (k);
        EXPECT_TRUE (shown.exact) << k;
        exact45 = shown.image;
    }
    const int made = EditorPictures::makeCount();
    for (int k = 40; k <= 45; ++k)
        EXPECT_TRUE (twice.frameWithoutWaiting (k).exact) << k;
    EXPECT_EQ (twice.frame (44).getBounds(), juce::Rectangle<int> (300, 300));
    EXPECT_EQ (EditorPictures::makeCount(), made);

    EditorPictures::release();
    const auto fresh = EditorPictures::knobStrip (Resolution::x2);
    EXPECT_TRUE (samePixels (exact40, fresh.frame (40)));
    EXPECT_TRUE (samePixels (exact45, fresh.frame (45)));

    // A set released while its thread draws: it stops after that frame, nothing left.
    const auto dragged = EditorPictures::knobStrip (Resolution::x2);
    EXPECT_FALSE (dragged.frameWithoutWaiting (100).exact);
}

TEST_F (SharedPictures, TheDoubleResolutionSetIsMadeOnlyWhenAsked)
{
    // A window at 100 %, its knobs showing a few frames: nothing at 2x exists.
    for (const auto& row : pictures)
        (void) row.accessor (Resolution::x1);
    const auto strip = EditorPictures::knobStrip (Resolution::x1);
    for (int k : { 0, 64, 127 })
        (void) strip.frame (k);
    for (auto picture : { Picture::panelMetal, Picture::knobStrip, Picture::wideLogo, Picture::shortLogo })
    {
        EXPECT_TRUE (EditorPictures::isHeld (picture, Resolution::x1));
        EXPECT_FALSE (EditorPictures::isHeld (picture, Resolution::x2));
    }
    // A handle at 2x makes nothing until a frame is asked for.
    const auto twice = EditorPictures::knobStrip (Resolution::x2);
    EXPECT_FALSE (EditorPictures::isHeld (Picture::knobStrip, Resolution::x2));
    (void) twice.frame (64);
    EXPECT_TRUE (EditorPictures::isHeld (Picture::knobStrip, Resolution::x2));
}

TEST_F (SharedPictures, TwoWindowsDrawTheSamePixelsAndKeepThemAfterTheSetIsGone)
{
    // Two windows' own handles, as the editor and its look keep them.
    struct Window
    {
        juce::Image logo;
        KnobFrames strip;
    };
    Window a { EditorPictures::shortLogo(), EditorPictures::knobStrip() };
    Window b { EditorPictures::shortLogo(), EditorPictures::knobStrip() };
    EXPECT_EQ (a.logo.getPixelData(), b.logo.getPixelData());
    EXPECT_EQ (a.strip.frame (64).getPixelData(), b.strip.frame (64).getPixelData());

    // The runtime shuts down its shared set (the last plug-in instance goes) while
    // handles are still held: they stay whole, the strip's handle still gives its
    // frames, and the set makes its pictures anew.
    const auto pixel = a.logo.getPixelAt (160, 125);
    const auto frame = a.strip.frame (64);
    EditorPictures::release();
    EXPECT_EQ (EditorPictures::heldBytes(), 0u);
    EXPECT_EQ (a.logo.getPixelAt (160, 125), pixel);
    EXPECT_EQ (a.strip.frame (64).getPixelData(), frame.getPixelData());
    EXPECT_NE (EditorPictures::shortLogo().getPixelData(), a.logo.getPixelData());
    EXPECT_NE (EditorPictures::knobStrip().frame (64).getPixelData(), frame.getPixelData());
}

TEST (EditorPicturesDecode, AMissingResourceGivesAnEmptyImage)
{
    // Only the module's own PNGs are ever decoded: JUCE 7.0.5's PNG reader, built on
    // the system's libpng, crashes on a corrupt file (its error handler returns into a
    // jump buffer it set in its own finished frame), so no broken bytes are tried here.
    const int before = EditorPictures::makeCount();
    EXPECT_FALSE (EditorPictures::decode (nullptr, 0).isValid());
    EXPECT_FALSE (EditorPictures::decode (nullptr, 1000).isValid());
    EXPECT_FALSE (EditorPictures::decode (BinaryData::logo_vtx_png, 0).isValid());
    EXPECT_EQ (EditorPictures::makeCount(), before);   // nothing there to decode
}

TEST (EditorPicturesDecode, TheDoubleResolutionSetIsForScalesAbove125Percent)
{
    struct Case
    {
        float effectiveScale;
        Resolution expected;
    };
    for (const auto c : { Case { 1.0f, Resolution::x1 }, Case { 1.25f, Resolution::x1 }, Case { 1.2501f, Resolution::x2 },
                          Case { 1.5f, Resolution::x2 }, Case { 4.0f, Resolution::x2 }, Case { 0.5f, Resolution::x1 },
                          Case { 0.0f, Resolution::x1 }, Case { std::numeric_limits<float>::quiet_NaN(), Resolution::x1 } })
    {
        EXPECT_EQ (EditorPictures::resolutionFor (c.effectiveScale), c.expected) << c.effectiveScale;
    }
}
