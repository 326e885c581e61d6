#include "dsp/AnalysisFeed.h"
#include "Render.h"
#include "ui/Palette.h"
#include "ui/ScopeView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VTX;
using namespace VTX::test;

namespace
{
// A feed the tests write by hand, as the audio thread would.
struct ScopeFixture : ::testing::Test
{
    VTX::AnalysisFeed feed;
    ScopeView scope { feed };

    ScopeFixture() { scope.setSize (200, 240); }

    void point (int slot, float l, float r)
    {
        feed.scopeL[(size_t) slot].store (l);
        feed.scopeR[(size_t) slot].store (r);
    }
};
} // namespace

TEST (ScopeLayout, sizes)
{
    struct Case { float w, h; juce::Rectangle<float> inner, circle; float meterY, meterH, textY, textH; };
    for (const auto& c : {
             Case { 200, 240, { 10, 10, 180, 220 }, { 10, 12, 180, 180 }, 220, 10, 200, 20 },
             Case { 232, 192, { 10, 10, 212, 172 }, { 48, 10, 136, 136 }, 172, 10, 152, 20 }, // the editor's scope
             Case { 40, 30, { 10, 10, 20, 10 }, { 20, 10, 0, 0 }, 10, 10, 10, 0 },           // all meter, no scope
             Case { 10, 10, { 10, 10, 0, 0 }, { 10, 10, 0, 0 }, 10, 0, 10, 0 } })
    {
        const auto lay = ScopeView::layoutFor ({ 0.0f, 0.0f, c.w, c.h });
        EXPECT_EQ (lay.inner, c.inner) << c.w << "x" << c.h;
        EXPECT_EQ (lay.circle, c.circle) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (lay.meterY, c.meterY);
        EXPECT_FLOAT_EQ (lay.meterH, c.meterH);
        EXPECT_FLOAT_EQ (lay.textY, c.textY);
        EXPECT_FLOAT_EQ (lay.textH, c.textH);
    }
}

TEST (ScopePoints, whereSamplesLand)
{
    constexpr float d = 0.70710678f;
    struct Case { float l, r, x, y; };
    for (const auto c : { Case { 1.0f, 1.0f, 0.0f, -1.0f },        // full-scale mono: pulled to the top
                          Case { 0.5f, -0.5f, -0.85f, 0.0f },      // opposite phase: left of centre
                          Case { 0.0f, 0.0f, 0.0f, 0.0f },
                          Case { 0.2f, 0.2f, 0.0f, -0.34f },
                          Case { 1.0f, 0.0f, -d, -d },             // left only: the L diagonal
                          Case { 0.0f, 1.0f, d, -d },              // right only: the R diagonal
                          Case { -1.0f, -1.0f, 0.0f, 1.0f },
                          Case { std::nanf (""), 0.0f, 0.0f, 0.0f },
                          Case { INFINITY, 1.0f, 0.0f, 0.0f } })
    {
        const auto p = ScopeView::pointOffset (c.l, c.r);
        EXPECT_NEAR (p.x, c.x, 1e-5f) << c.l << ", " << c.r;
        EXPECT_NEAR (p.y, c.y, 1e-5f) << c.l << ", " << c.r;
    }
}

TEST_F (ScopeFixture, silenceStacksTheDotsAtTheCentre)
{
    const auto image = render::component (scope);
    render::snapshot (image, "scope_silence_200x240");
    const auto centre = image.getPixelAt (100, 102);
    EXPECT_TRUE (render::goldish (centre));
    EXPECT_GT (centre.getGreen(), 210) << centre.toDisplayString (true); // the newest, goldBright, on top
    EXPECT_EQ (image.getPixelAt (70, 60), VTX::Col::bg);              // the face
    EXPECT_EQ (image.getPixelAt (14, 16), juce::Colours::black);      // outside the circle
    EXPECT_EQ (image.getPixelAt (20, 225), VTX::Col::bg);             // the meter, no bar at 0
    EXPECT_EQ (ScopeView::correlationText (scope.displayCorrelation), "CORRELATION  0.00");
    // Readout and the -1 / +1 labels in the text row.
    EXPECT_GT (render::count (image, { 40, 200, 120, 20 }, [] (juce::Colour p) { return p.getBlue() > 150; }), 20);
    EXPECT_GT (render::count (image, { 10, 200, 24, 20 }, [] (juce::Colour p) { return p.getBlue() > 100; }), 5);
    EXPECT_GT (render::count (image, { 166, 200, 24, 20 }, [] (juce::Colour p) { return p.getBlue() > 100; }), 5);
}

TEST_F (ScopeFixture, newestPointLandsWhereItsSamplesSay)
{
    // The newest point is the slot before the write position, wrapping at the ring's start.
    struct Case { int writePos, slot; float l, r; int x, y; };
    for (const auto c : { Case { 1, 0, 1.0f, 1.0f, 100, 12 },      // top of the circle
                          Case { 0, 1023, 1.0f, 1.0f, 100, 12 },
                          Case { 600, 599, 0.5f, -0.5f, 23, 102 } }) // 0.85 R left of centre
    {
        for (int i = 0; i < VTX::AnalysisFeed::scopeSize; ++i)
            point (i, 0.0f, 0.0f);
        point (c.slot, c.l, c.r);
        feed.scopeWritePos.store (c.writePos);
        const auto image = render::component (scope);
        EXPECT_TRUE (render::goldish (image.getPixelAt (c.x, c.y))) << c.writePos;
        // A slot outside the newest 360 is not drawn.
        point (c.slot, 0.0f, 0.0f);
        point ((c.slot + 1) % VTX::AnalysisFeed::scopeSize, c.l, c.r);
        EXPECT_FALSE (render::goldish (render::component (scope).getPixelAt (c.x, c.y))) << c.writePos;
    }
}

TEST_F (ScopeFixture, dotsFadeWithAgeAndTheNewestAreBright)
{
    // k counts back from the newest point (k = 0) to the oldest shown (k = 359).
    const int writePos = 700;
    const auto pointAge = [&] (int k, float l, float r) { point ((writePos - 1 - k + 1024) % 1024, l, r); };
    pointAge (0, 0.5f, 0.5f);     // up, at (100, 25.5)
    pointAge (359, -0.5f, -0.5f); // down, at (100, 178.5)
    pointAge (23, 1.0f, 0.0f);    // the L diagonal, at (36.4, 38.4): the oldest of the bright ones
    pointAge (24, 0.0f, 1.0f);    // the R diagonal, at (163.6, 38.4): the newest of the gold ones
    pointAge (360, 0.0f, -1.0f);  // too old to be shown: would sit at (36.4, 165.6)
    feed.scopeWritePos.store (writePos);

    const auto image = render::component (scope);
    const auto newest = image.getPixelAt (100, 25), oldest = image.getPixelAt (100, 178);
    EXPECT_TRUE (render::goldish (newest));
    EXPECT_GT (oldest.getRed(), oldest.getBlue() + 15) << oldest.toDisplayString (true); // faint gold over the face
    EXPECT_GT (newest.getRed(), oldest.getRed() + 80);

    const auto ratio = [] (juce::Colour c) { return (float) c.getGreen() / (float) juce::jmax (1, (int) c.getRed()); };
    const auto bright = image.getPixelAt (36, 38), gold = image.getPixelAt (163, 38);
    EXPECT_GT (bright.getRed(), 120);
    EXPECT_GT (gold.getRed(), 120);
    EXPECT_GT (ratio (bright), 0.86f) << bright.toDisplayString (true);
    EXPECT_LT (ratio (gold), 0.80f) << gold.toDisplayString (true);
    EXPECT_FALSE (render::goldish (image.getPixelAt (36, 165)));

    // A moving signal, for a person to look at.
    for (int i = 0; i < VTX::AnalysisFeed::scopeSize; ++i)
    {
        const float mid = 0.6f * std::sin (0.07f * (float) i), side = 0.15f * std::sin (0.31f * (float) i);
        point (i, mid - side, mid + side);
    }
    render::snapshot (render::component (scope), "scope_signal_200x240");
}

TEST_F (ScopeFixture, correlationSettlesOverFourPaints)
{
    feed.correlation.store (1.0f);
    for (const char* expected : { "CORRELATION  0.30", "CORRELATION  0.51", "CORRELATION  0.66", "CORRELATION  0.76" })
    {
        render::component (scope);
        EXPECT_EQ (ScopeView::correlationText (scope.displayCorrelation), expected);
    }

    // A value that is not a number leaves the meter settling toward 0, never NaN.
    feed.correlation.store (std::nanf (""));
    render::component (scope);
    EXPECT_TRUE (std::isfinite (scope.displayCorrelation));
}

TEST_F (ScopeFixture, barGrowsFromTheCentre)
{
    // x0 = 100; half a bar is 0.5 * (90 - 2) = 44 px long.
    struct Case { float c; const char* text; int inside, outside; bool gold; };
    for (const auto c : { Case { -0.5f, "CORRELATION  -0.50", 60, 140, false }, Case { 0.5f, "CORRELATION  0.50", 140, 60, true } })
    {
        feed.correlation.store (c.c);
        scope.displayCorrelation = c.c;
        const auto image = render::component (scope);
        render::snapshot (image, juce::String ("scope_bar_") + juce::String (c.c, 1));
        EXPECT_EQ (ScopeView::correlationText (scope.displayCorrelation), c.text);
        const auto bar = image.getPixelAt (c.inside, 225);
        EXPECT_EQ (render::goldish (bar), c.gold) << c.c;
        if (! c.gold)
        {
            EXPECT_EQ (bar, VTX::Col::metalLight);
        }
        EXPECT_EQ (image.getPixelAt (c.outside, 225), VTX::Col::bg) << c.c;
        // The bar ends 44 px from the centre.
        const int end = c.c < 0.0f ? 56 : 144;
        const int beyond = c.c < 0.0f ? 54 : 146;
        EXPECT_NE (image.getPixelAt (end + (c.c < 0.0f ? 1 : -1), 225), VTX::Col::bg) << c.c;
        EXPECT_EQ (image.getPixelAt (beyond, 225), VTX::Col::bg) << c.c;
    }
}
