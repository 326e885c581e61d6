/*
 * Draws a stereo scope with a correlation meter and mono and guard readouts. The constructor
 * renders one dot at several sub-pixel offsets into coverage tables, and paint blends those tables
 * into an off-screen layer for each recent sample pair instead of filling ellipses. Samples and
 * correlation come from the shared AnalysisFeed through atomic loads. layoutFor and pointOffset
 * hold the geometry, apart from the drawing. The dot layer and the smoothed correlation carry over
 * from one paint to the next.
 */
#include "ScopeView.h"

#include "Palette.h"
#include "StereoAnalysis.h"

#include <cmath>
#include <cstring>

namespace VTX
{
namespace
{
// One over the square root of two: the x and y share of a radius at 45 degrees.
constexpr float diagonal = 0.70710678f;
}

ScopeView::ScopeView (const AnalysisFeed& f)
    : feed (f)
{
    juce::Image stamp (juce::Image::ARGB, dotImageSize, dotImageSize, true, juce::SoftwareImageType());
    for (int sy = 0; sy < dotSteps; ++sy)
        for (int sx = 0; sx < dotSteps; ++sx)
        {
            // Centred 2 px plus the middle of the offset's quarter into the stamp.
            const float ox = 2.0f + ((float) sx + 0.5f) / (float) dotSteps;
            const float oy = 2.0f + ((float) sy + 0.5f) / (float) dotSteps;
            // The same stamp serves every offset, so the previous dot has to go first.
            stamp.clear (stamp.getBounds());
            {
                // The inner scope ends the Graphics before the pixels are read back.
                juce::Graphics g (stamp);
                g.setColour (juce::Colours::white);
                g.fillEllipse (ox - 1.1f, oy - 1.1f, 2.2f, 2.2f);
            }
            // Tables are stored row by row, sy first; paint must index them the same way.
            auto& coverage = dotCoverage[(size_t) (sy * dotSteps + sx)];
            for (int y = 0; y < dotImageSize; ++y)
                for (int x = 0; x < dotImageSize; ++x)
                    coverage[(size_t) (y * dotImageSize + x)] = stamp.getPixelAt (x, y).getAlpha();
        }
}

ScopeView::~ScopeView() = default;

// Splits the bounds from the bottom up, inside a 10 px margin. For 220 x 260 at the origin, the
// inner area is 200 x 240, the correlation row starts at y 220, and 204 px remain above the gap,
// so the circle is 200 px wide, centred at (110, 112). The readout boxes are 68 px wide and start
// at y 188.
ScopeView::Layout ScopeView::layoutFor (juce::Rectangle<float> b)
{
    const float ax = b.getX() + 10.0f, ay = b.getY() + 10.0f;
    const float aw = juce::jmax (b.getWidth() - 20.0f, 0.0f), ah = juce::jmax (b.getHeight() - 20.0f, 0.0f);

    // When height runs short the correlation row is served first, then the gap, then the circle.
    // An inner height of 33 gives 30, 3 and 0, so no part goes negative.
    const float barH = juce::jmin (ah, 30.0f);
    const float barY = ay + ah - barH;
    const float gap = juce::jmin (ah - barH, 6.0f);
    const float sh = ah - barH - gap;

    const float d = juce::jmin (sh, aw);
    const auto circle = juce::Rectangle<float> (d, d).withCentre ({ ax + aw * 0.5f, ay + sh * 0.5f });

    const float meterH = juce::jmin (barH, 10.0f);
    // Beside the circle's foot, just above the correlation row, two lines each (the
    // name, then the value), where the circle leaves the corners free.
    const float boxW = juce::jmax (aw * 0.5f - 32.0f, 0.0f), boxH = juce::jmin (26.0f, juce::jmax (sh, 0.0f));
    const float boxY = barY - gap - boxH;
    return { { ax, ay, aw, ah }, circle, barY + barH - meterH, meterH, barY, barH - meterH,
             { ax, boxY, boxW, boxH }, { ax + aw - boxW, boxY, boxW, boxH } };
}

// Maps a sample pair to an offset from the circle's centre in units of its radius. Mid points up,
// hence the minus on m, as y grows downwards. Equal samples of 0.5 give (0, -0.85). Left 1 and
// right 0 give a length of about 1.2, which is scaled back to the edge at (-0.707, -0.707),
// towards the "L" label. A pair that is not finite lands in the centre.
juce::Point<float> ScopeView::pointOffset (float l, float r)
{
    float m = 0.85f * (l + r); // mid: the sum halved, scaled by 1.7
    float s = 0.85f * (r - l); // side
    if (! (std::isfinite (m) && std::isfinite (s)))
        return {};
    const float length = std::sqrt (m * m + s * s);
    // Dividing both parts by the length keeps the direction of a loud pair, where clamping each
    // one would bend it towards a diagonal.
    if (length > 1.0f)
    {
        m /= length;
        s /= length;
    }
    return { s, -m };
}

juce::String ScopeView::correlationText (float c)
{
    return "CORRELATION  " + juce::String (c, 2);
}

void ScopeView::paint (juce::Graphics& g)
{
    using namespace VTX;

    const auto lay = layoutFor (getLocalBounds().toFloat());
    const float ax = lay.inner.getX(), aw = lay.inner.getWidth();
    const float cx = lay.circle.getCentreX(), cy = lay.circle.getCentreY();
    const float radius = lay.circle.getWidth() * 0.5f;
    const float dr = diagonal * radius;

    g.setColour (Col::bg);
    g.fillEllipse (lay.circle);
    g.setColour (Col::metalDark.withAlpha (0.35f));
    g.drawEllipse (lay.circle, 1.0f);

    g.setColour (Col::metalDark.withAlpha (0.18f));
    g.drawLine (cx, cy - radius, cx, cy + radius, 1.0f);
    g.drawLine (cx - radius, cy, cx + radius, cy, 1.0f);
    g.drawLine (cx - dr, cy - dr, cx + dr, cy + dr, 1.0f);
    g.drawLine (cx - dr, cy + dr, cx + dr, cy - dr, 1.0f);

    const auto labelFont = makeFont (10.0f, true, 0.1f);
    g.setFont (labelFont);
    g.setColour (Col::metalDark.withAlpha (0.85f));
    g.drawText ("L", juce::Rectangle<float> (cx - dr - 16.0f, cy - dr - 8.0f, 16.0f, 14.0f), juce::Justification::centred, true);
    g.drawText ("R", juce::Rectangle<float> (cx + dr, cy - dr - 8.0f, 16.0f, 14.0f), juce::Justification::centred, true);
    g.drawText ("M", juce::Rectangle<float> (cx - 8.0f, cy - radius - 14.0f, 16.0f, 12.0f), juce::Justification::centred, true);

    // The dot layer: the circle's square plus a margin for the dots on its edge.
    const auto layerArea = lay.circle.getSmallestIntegerContainer().expanded (3);
    // Allocated only when the size changes; otherwise the same image is cleared and reused by each
    // paint.
    if (dotLayer.getWidth() != layerArea.getWidth() || dotLayer.getHeight() != layerArea.getHeight())
        dotLayer = juce::Image (juce::Image::ARGB, juce::jmax (layerArea.getWidth(), 1), juce::jmax (layerArea.getHeight(), 1),
                                true, juce::SoftwareImageType());
    {
        juce::Image::BitmapData pixels (dotLayer, juce::Image::BitmapData::readWrite);
        // Cleared line by line because a line may take more bytes in memory than its pixels do.
        for (int y = 0; y < pixels.height; ++y)
            std::memset (pixels.getLinePointer (y), 0, (size_t) (pixels.width * pixels.pixelStride));

        const juce::PixelARGB gold = Col::gold.getPixelARGB(), bright = Col::goldBright.getPixelARGB();

        // One load of the write position; the ring slots behind it are complete up to it.
        constexpr int ringSize = AnalysisFeed::scopeSize;
        // The remainder of a negative number is negative in C++, so adding the ring size and
        // taking it again puts p in 0 to ringSize - 1 for either sign.
        const int p = ((feed.scopeWritePos.load (std::memory_order_acquire) % ringSize) + ringSize) % ringSize;
        // Runs from the oldest pair to the newest, so newer dots are blended over older ones.
        for (int k = pointsShown - 1; k >= 0; --k)
        {
            // k = 0 is the slot just before the write position. Adding two ring sizes keeps the
            // sum from going negative: with p = 0 and k = 0 the result is ringSize - 1.
            const int i = (p - 1 - k + 2 * ringSize) % ringSize;
            const float l = feed.scopeL[(size_t) i].load (std::memory_order_relaxed);
            const float r = feed.scopeR[(size_t) i].load (std::memory_order_relaxed);
            const auto o = pointOffset (l, r);

            // Opacity fades with age, from 0.77 for the newest pair (196 of 255) to just above
            // 0.12 for the oldest.
            const float alpha = 0.12f + 0.65f * (1.0f - (float) k / (float) pointsShown);
            const auto extra = (juce::uint32) juce::roundToInt (alpha * 255.0f);
            const auto& colour = k < newestBright ? bright : gold;

            // Whole pixel and quarter-pixel offset of the centre (within 1/8 px of it),
            // in layer coordinates.
            const float x = cx + radius * o.x - (float) layerArea.getX();
            const float y = cy + radius * o.y - (float) layerArea.getY();
            // With four steps, x = 10.6 gives qx = 42, sx = 2 and x0 = 8; that stamp has its
            // centre at 2.625, so the dot lands at 10.625. The mask needs dotSteps to be a power
            // of two. It also holds left of the layer: qx = -1 gives sx = 3 and whole pixel -1,
            // where a plain division would round towards zero.
            const int qx = (int) std::floor (x * (float) dotSteps), qy = (int) std::floor (y * (float) dotSteps);
            const int sx = qx & (dotSteps - 1), sy = qy & (dotSteps - 1);
            const int x0 = (qx - sx) / dotSteps - 2, y0 = (qy - sy) / dotSteps - 2;
            const auto& coverage = dotCoverage[(size_t) (sy * dotSteps + sx)];

            for (int dy = 0; dy < dotImageSize; ++dy)
            {
                const int py = y0 + dy;
                if (py < 0 || py >= pixels.height)
                    continue;
                for (int dx = 0; dx < dotImageSize; ++dx)
                {
                    const int px = x0 + dx;
                    const auto c = coverage[(size_t) (dy * dotImageSize + dx)];
                    // Stamps may overhang the layer, so each pixel is checked before its address
                    // is taken.
                    if (c == 0 || px < 0 || px >= pixels.width)
                        continue;
                    auto* dest = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (px, py));
                    // Multiplies two values of 0 to 255 and rounds back to that range: 196 with a
                    // coverage of 128 gives 98.
                    dest->blend (colour, (extra * c + 127) / 255);
                }
            }
        }
    }
    // Images are drawn with the current opacity, which the label colour above left at 0.85.
    g.setOpacity (1.0f);
    // Whole-pixel coordinates keep the sub-pixel placement already in the dots from being
    // resampled.
    g.drawImageAt (dotLayer, layerArea.getX(), layerArea.getY());

    // The smoothing steps once per paint, so the meter settles over a few repaints.
    float c = feed.correlation.load (std::memory_order_relaxed);
    // A NaN let through here would stay in displayCorrelation, since each step builds on the last
    // value.
    c = std::isfinite (c) ? juce::jlimit (-1.0f, 1.0f, c) : 0.0f;
    // Covers 30 percent of the remaining distance: from 0 towards 1 it reads 0.3, 0.51, 0.657.
    displayCorrelation += 0.3f * (c - displayCorrelation);

    const float meterY = lay.meterY, meterH = lay.meterH;
    g.setColour (Col::bg);
    g.fillRoundedRectangle (ax, meterY, aw, meterH, 3.0f);
    g.setColour (Col::metalDark.withAlpha (0.3f));
    g.drawRoundedRectangle (ax + 0.5f, meterY + 0.5f, juce::jmax (aw - 1.0f, 0.0f), juce::jmax (meterH - 1.0f, 0.0f), 3.0f, 1.0f);

    const float x0 = ax + aw * 0.5f;
    // The bar grows from the middle to either side and stops 2 px short of the end. With ax = 10
    // and aw = 200, a value of -0.5 gives e = 61, so the bar spans 61 to 110.
    const float e = x0 + displayCorrelation * (aw * 0.5f - 2.0f);
    g.setColour (displayCorrelation >= 0.0f ? Col::gold : Col::metalLight);
    g.fillRoundedRectangle (juce::jmin (e, x0), meterY + 2.0f, std::abs (e - x0), meterH - 4.0f, 2.0f);

    g.setColour (Col::metalDark.withAlpha (0.6f));
    g.drawVerticalLine ((int) x0, meterY, meterY + meterH);

    const float textY = lay.textY, textH = lay.textH;
    // The end labels take their width first. At aw = 40 they get 24 and 16 px, and the text
    // between them gets none.
    const float w1 = juce::jmin (aw, 24.0f);
    const float w2 = juce::jmin (aw - w1, 24.0f);
    g.setColour (Col::metalDark.withAlpha (0.85f));
    g.drawText ("-1", juce::Rectangle<float> (ax, textY, w1, textH), juce::Justification::centredLeft, true);
    g.drawText ("+1", juce::Rectangle<float> (ax + aw - w2, textY, w2, textH), juce::Justification::centredRight, true);

    g.setColour (Col::text);
    g.drawText (correlationText (displayCorrelation), juce::Rectangle<float> (ax + w1, textY, aw - w1 - w2, textH),
                juce::Justification::centred, true);

    // Each readout's name on the upper line, its value on the lower.
    g.setFont (makeFont (10.0f, true, 0.05f));
    // Drops everything up to the first space of the text, since the name already has its own line;
    // a text without a space would leave the lower line empty. The colour is the caller's to set
    // beforehand.
    const auto twoLines = [&g] (const juce::String& name, const juce::String& text, juce::Rectangle<float> box,
                                juce::Justification justification) {
        auto lines = box;
        const auto upper = lines.removeFromTop (box.getHeight() * 0.5f);
        g.drawText (name, upper, justification, true);
        g.drawText (text.fromFirstOccurrenceOf (" ", false, false), lines, justification, true);
    };
    g.setColour (StereoAnalysis::monoColour (monoLossDb));
    twoLines (StereoAnalysis::monoName (monoBand), StereoAnalysis::monoText (monoLossDb), lay.monoBox,
              juce::Justification::centredLeft);
    // An empty guard text means no readout at all, name included, whereas the mono readout is
    // drawn on every paint.
    if (const auto guardText = StereoAnalysis::guardText (guardDb); guardText.isNotEmpty())
    {
        g.setColour (Col::gold);
        twoLines (StereoAnalysis::guardName (guardBand), guardText, lay.guardBox, juce::Justification::centredRight);
    }
}
} // namespace VTX
