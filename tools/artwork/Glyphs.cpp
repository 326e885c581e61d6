#include "Glyphs.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace art
{
namespace
{
using Pt = juce::Point<float>;

// All letters are designed on a cap height of 1 with a stem weight of 0.2.
constexpr float stem = 0.2f;

// Every outline is added clockwise (on screen) and every counter anticlockwise, so
// overlapping strokes merge under the non-zero fill rule and counters stay open.
void addPolygon (juce::Path& p, std::vector<Pt> pts, bool hole, Pt origin, float unit)
{
    float area = 0.0f;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        auto& a = pts[i];
        auto& b = pts[(i + 1) % pts.size()];
        area += a.x * b.y - b.x * a.y;
    }

    // Positive shoelace area in y-down coordinates is clockwise on screen.
    if ((area > 0.0f) == hole)
        std::reverse (pts.begin(), pts.end());

    p.startNewSubPath (origin + pts[0] * unit);
    for (size_t i = 1; i < pts.size(); ++i)
        p.lineTo (origin + pts[i] * unit);
    p.closeSubPath();
}

void addRect (juce::Path& p, float x0, float y0, float x1, float y1, Pt o, float u)
{
    addPolygon (p, { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }, false, o, u);
}

// Half of a ring: from the top, round the right side, to the bottom; fine enough
// that the polygon never shows at the sizes drawn.
void appendRightArc (std::vector<Pt>& pts, Pt centre, float radius)
{
    constexpr int steps = 96;
    for (int i = 0; i <= steps; ++i)
    {
        auto t = -juce::MathConstants<float>::halfPi + juce::MathConstants<float>::pi * (float) i / steps;
        pts.push_back ({ centre.x + radius * std::cos (t), centre.y + radius * std::sin (t) });
    }
}

// A diagonal stroke keeps the stem weight measured across the stroke.
float diagonalSpan (float slope) { return stem * std::sqrt (1.0f + slope * slope); }

float letterV (juce::Path& p, Pt o, float u, bool upsideDown)
{
    const float w = 1.12f, foot = 0.22f;
    const float s = (w - foot) * 0.5f;          // horizontal run per unit of height
    const float h = diagonalSpan (s);
    const float apexY = (w - 2.0f * h) / (2.0f * s);
    auto f = [upsideDown] (float x, float y) { return Pt { x, upsideDown ? 1.0f - y : y }; };

    addPolygon (p, { f (0, 0), f (h, 0), f (w * 0.5f, apexY), f (w - h, 0), f (w, 0),
                     f (s + foot, 1), f (s, 1) },
                false, o, u);
    return w;
}

float letterA (juce::Path& p, juce::Path& accents, Pt o, float u)
{
    const float w = letterV (p, o, u, true);
    const float foot = 0.22f, s = (w - foot) * 0.5f, h = diagonalSpan (s);
    // The crossbar is a separate gold bar, parted from the legs by a hairline gap.
    const float y0 = 0.6f, y1 = 0.8f, gap = 0.05f;
    auto innerLeft = [&] (float y) { return h + s * (1.0f - y) + gap; };
    auto innerRight = [&] (float y) { return w - innerLeft (y); };

    addPolygon (accents, { { innerLeft (y0), y0 }, { innerRight (y0), y0 },
                           { innerRight (y1), y1 }, { innerLeft (y1), y1 } },
                false, o, u);
    return w;
}

float letterE (juce::Path& p, Pt o, float u)
{
    const float w = 0.9f;
    addRect (p, 0, 0, stem, 1, o, u);
    addRect (p, 0, 0, w, stem, o, u);
    addRect (p, 0, 0.5f - stem * 0.5f, w - 0.12f, 0.5f + stem * 0.5f, o, u);
    addRect (p, 0, 1 - stem, w, 1, o, u);
    return w;
}

float letterL (juce::Path& p, Pt o, float u)
{
    const float w = 0.82f;
    addRect (p, 0, 0, stem, 1, o, u);
    addRect (p, 0, 1 - stem, w, 1, o, u);
    return w;
}

float letterT (juce::Path& p, Pt o, float u)
{
    const float w = 0.98f;
    addRect (p, 0, 0, w, stem, o, u);
    addRect (p, (w - stem) * 0.5f, 0, (w + stem) * 0.5f, 1, o, u);
    return w;
}

float letterR (juce::Path& p, Pt o, float u)
{
    const float w = 1.0f, bowl = 0.6f, radius = bowl * 0.5f, bx = w - radius;
    addRect (p, 0, 0, stem, 1, o, u);

    std::vector<Pt> outer { { 0, 0 } };
    appendRightArc (outer, { bx, radius }, radius);
    outer.push_back ({ 0, bowl });
    addPolygon (p, outer, false, o, u);

    std::vector<Pt> counter { { stem, stem } };
    appendRightArc (counter, { bx, radius }, radius - stem);
    counter.push_back ({ stem, bowl - stem });
    addPolygon (p, counter, true, o, u);

    // The leg starts inside the bowl's lower bar and runs to the baseline.
    const float top = bowl - stem * 0.75f, s = (w - 0.64f) / (1.0f - top), h = diagonalSpan (s) * 1.05f;
    addPolygon (p, { { 0.64f - h, top }, { 0.64f, top }, { w, 1 }, { w - h, 1 } }, false, o, u);
    return w;
}

float letterX (juce::Path& p, Pt o, float u)
{
    const float w = 1.08f;
    const float h = diagonalSpan (w * 0.8f);     // approximate run of the strokes
    addPolygon (p, { { 0, 0 }, { h, 0 }, { w, 1 }, { w - h, 1 } }, false, o, u);
    addPolygon (p, { { w - h, 0 }, { w, 0 }, { h, 1 }, { 0, 1 } }, false, o, u);
    return w;
}

// Pairs whose shapes leave too much air between them at even spacing.
float kerning (char left, char right)
{
    struct Pair { char l, r; float k; };
    static const Pair pairs[] = {
        { 'L', 'T', -0.16f }, { 'T', 'R', -0.02f }, { 'R', 'A', -0.1f },
        { 'A', 'X', -0.06f }, { 'V', 'E', -0.02f }, { 'V', 'T', -0.08f },
        { 'T', 'X', -0.06f },
    };

    for (auto& pair : pairs)
        if (pair.l == left && pair.r == right)
            return pair.k;

    return 0.0f;
}
} // namespace

Lettering layOut (const char* text, float capHeight, float tracking)
{
    Lettering out;
    out.letters.setUsingNonZeroWinding (true);
    out.accents.setUsingNonZeroWinding (true);

    float x = 0.0f;
    for (size_t i = 0; text[i] != 0; ++i)
    {
        if (i > 0)
            x += (tracking + kerning (text[i - 1], text[i])) * capHeight;

        Pt origin { x, 0.0f };
        float w = 0.0f;

        switch (text[i])
        {
            case 'V': w = letterV (out.letters, origin, capHeight, false); break;
            case 'A': w = letterA (out.letters, out.accents, origin, capHeight); break;
            case 'E': w = letterE (out.letters, origin, capHeight); break;
            case 'L': w = letterL (out.letters, origin, capHeight); break;
            case 'T': w = letterT (out.letters, origin, capHeight); break;
            case 'R': w = letterR (out.letters, origin, capHeight); break;
            case 'X': w = letterX (out.letters, origin, capHeight); break;
            default: w = 0.6f; break;
        }

        x += w * capHeight;
    }

    out.width = x;
    return out;
}
} // namespace art
