// The decoded pictures shared by every window in the process: decoded once, handed
// out as one block of pixels, the 2x set only on request, and the bytes they hold.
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
    int bytesPerPixel;   // as decoded: RGB for the opaque metal, ARGB for the rest
};

const PictureRow pictures[] = {
    { "panel metal", Picture::panelMetal, EditorPictures::panelMetal, 1344, 768, 3 },
    { "knob strip", Picture::knobStrip, EditorPictures::knobStrip, 150, 19200, 4 },
    { "wide logo", Picture::wideLogo, EditorPictures::wideLogo, 700, 108, 4 },
    { "short logo", Picture::shortLogo, EditorPictures::shortLogo, 320, 251, 4 },
};

size_t expectedBytes (const PictureRow& row, int zoom)
{
    // Software image rows are padded to whole 32-bit words (none of these needs any).
    const size_t line = ((size_t) (row.bytesPerPixel * row.width * zoom) + 3u) & ~(size_t) 3u;
    return line * (size_t) (row.height * zoom);
}

// Each test starts from nothing decoded, as a process whose first window opens.
struct SharedPictures : ::testing::Test
{
    void SetUp() override { EditorPictures::release(); }
    void TearDown() override { EditorPictures::release(); }
};
} // namespace

TEST_F (SharedPictures, EachPictureIsDecodedOnceAndEveryRequestGetsTheSamePixels)
{
    const int before = EditorPictures::decodeCount();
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

            bytes += expectedBytes (row, zoom);
            EXPECT_EQ (EditorPictures::decodedBytes(), bytes);
        }
    }

    EXPECT_EQ (EditorPictures::decodeCount() - before, 8);
    // 15.2 MB at 1x, 61.0 MB at 2x, 76.2 MB with both sets.
    EXPECT_EQ (bytes, 76'201'280u);
}

TEST_F (SharedPictures, TheDoubleResolutionStripIsDecodedOnlyWhenAsked)
{
    // A window at 100 % and the three other 2x pictures: the 46 MB strip stays encoded.
    for (const auto& row : pictures)
    {
        (void) row.accessor (Resolution::x1);
        if (row.picture != Picture::knobStrip)
            (void) row.accessor (Resolution::x2);
    }
    EXPECT_FALSE (EditorPictures::isDecoded (Picture::knobStrip, Resolution::x2));
    EXPECT_TRUE (EditorPictures::isDecoded (Picture::knobStrip, Resolution::x1));

    const auto held = EditorPictures::decodedBytes();
    const int decodes = EditorPictures::decodeCount();
    const auto strip = EditorPictures::knobStrip (Resolution::x2);
    EXPECT_TRUE (EditorPictures::isDecoded (Picture::knobStrip, Resolution::x2));
    EXPECT_EQ (EditorPictures::decodeCount(), decodes + 1);
    EXPECT_EQ (EditorPictures::decodedBytes() - held, 300u * 4u * 38400u);
}

TEST_F (SharedPictures, TwoWindowsDrawTheSamePixelsAndKeepThemAfterTheSetIsGone)
{
    // Two windows' own handles, as the editor and its look keep them.
    struct Window
    {
        juce::Image logo, strip;
    };
    Window a { EditorPictures::shortLogo(), EditorPictures::knobStrip() };
    Window b { EditorPictures::shortLogo(), EditorPictures::knobStrip() };
    EXPECT_EQ (a.logo.getPixelData(), b.logo.getPixelData());
    EXPECT_EQ (a.strip.getPixelData(), b.strip.getPixelData());
    EXPECT_NE (a.logo.getPixelData(), a.strip.getPixelData());

    // The runtime shuts down its shared set (the last plug-in instance goes) while a
    // handle is still held: that handle stays whole, and the set decodes anew.
    const auto pixel = a.logo.getPixelAt (160, 125);
    EditorPictures::release();
    EXPECT_EQ (EditorPictures::decodedBytes(), 0u);
    EXPECT_EQ (a.logo.getPixelAt (160, 125), pixel);
    EXPECT_NE (EditorPictures::shortLogo().getPixelData(), a.logo.getPixelData());
}

TEST (EditorPicturesDecode, AMissingResourceGivesAnEmptyImage)
{
    // Only the module's own PNGs are ever decoded: JUCE 7.0.5's PNG reader, built on
    // the system's libpng, crashes on a corrupt file (its error handler returns into a
    // jump buffer it set in its own finished frame), so no broken bytes are tried here.
    const int before = EditorPictures::decodeCount();
    EXPECT_FALSE (EditorPictures::decode (nullptr, 0).isValid());
    EXPECT_FALSE (EditorPictures::decode (nullptr, 1000).isValid());
    EXPECT_FALSE (EditorPictures::decode (BinaryData::logo_vtx_png, 0).isValid());
    EXPECT_EQ (EditorPictures::decodeCount(), before);   // nothing there to decode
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
