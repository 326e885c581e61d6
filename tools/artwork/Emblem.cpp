#include "Artwork.h"
#include "Metal.h"

#include <cmath>

namespace art
{
namespace
{
constexpr int width = 320;
constexpr int height = 251;
constexpr float margin = 10.0f;    // transparent border around the badge and its shadow
constexpr float chamfer = 44.0f;   // corners cut off the badge, at its outer edge

// The badge: a wide octagon (a rectangle with cut corners), inset by `inset` pixels
// on every side with the cut shrinking to match, corners slightly rounded.
juce::Path badge (float inset)
{
    const float x0 = margin + inset, y0 = margin + inset;
    const float x1 = (float) width - margin - inset, y1 = (float) height - margin - inset;
    // Insetting an octagon's 45-degree edge by d moves its cut corner in by d (sqrt 2 - 1).
    const float c = chamfer - inset * 0.41421356f;

    juce::Path p;
    p.startNewSubPath (x0 + c, y0);
    p.lineTo (x1 - c, y0);
    p.lineTo (x1, y0 + c);
    p.lineTo (x1, y1 - c);
    p.lineTo (x1 - c, y1);
    p.lineTo (x0 + c, y1);
    p.lineTo (x0, y1 - c);
    p.lineTo (x0, y0 + c);
    p.closeSubPath();
    return p.createPathWithRoundedCorners (5.0f);
}
} // namespace

juce::Image renderEmblem (int zoom)
{
    // Output pixels (px, py, offsets, blurs) are design pixels times s; the shading
    // recipe reads design coordinates (px / s), so both zooms show the same badge.
    const float s = (float) zoom;
    const int w = width * zoom, h = height * zoom;
    const auto toOutput = juce::AffineTransform::scale (s);
    Canvas canvas (w, h);

    const auto outer = fillMask (badge (0.0f), w, h, toOutput);
    const auto groove = fillMask (badge (9.0f), w, h, toOutput);
    const auto face = fillMask (badge (11.5f), w, h, toOutput);

    // A tight shadow under the badge; the bypass button paints its glow behind it.
    Plane shadow (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shadow.at (x, y) = outer.sample ((float) x + 0.5f, (float) y + 0.5f - 2.0f * s);
    gaussianBlur (shadow, 2.0f * s);

    // Light falls on the face from the top; its inner top edge lies in the rim's shadow.
    Plane faceShade (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            faceShade.at (x, y) = face.sample ((float) x + 0.5f, (float) y + 0.5f - 5.0f * s);
    gaussianBlur (faceShade, 3.0f * s);

    const float top = margin * s, span = ((float) height - 2.0f * margin) * s;

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const float px = (float) x + 0.5f, py = (float) y + 0.5f;
            const float dpx = px / s, dpy = py / s;   // the same point in design pixels
            const float t = clamp01 ((py - top) / span);

            canvas.over (x, y, rgb (0xff000000), 0.55f * shadow.at (x, y));

            // Gold rim, bevelled on both edges: its outer edge catches the light at
            // the top and falls into shade at the bottom, its inner edge the reverse.
            // A diagonal sheen across it reads as polished metal rather than paint.
            const float bevel = 3.0f * s;
            const float outerTop = clamp01 (outer.at (x, y) - outer.sample (px, py - bevel));
            const float outerBottom = clamp01 (outer.at (x, y) - outer.sample (px, py + bevel));
            const float innerTop = clamp01 (groove.sample (px, py + bevel) - groove.at (x, y));
            const float innerBottom = clamp01 (groove.sample (px, py - bevel) - groove.at (x, y));
            const float sweep = (dpx - 0.55f * dpy - 0.3f * width) / 55.0f;
            const float sheen = std::exp (-sweep * sweep) + 0.6f * std::exp (-std::pow ((dpx + 0.55f * dpy - 1.05f * width) / 40.0f, 2.0f));

            auto rim = goldAt (0.2f + 0.7f * t);
            rim = scale (rim, 0.78f + 0.22f * clamp01 (sheen));
            rim = mix (rim, rgb (0xfffff6b8), 0.35f * clamp01 (sheen - 0.4f));
            rim = mix (rim, rgb (0xfffff4a0), 0.65f * outerTop + 0.35f * innerBottom);
            rim = scale (rim, 1.0f - 0.45f * outerBottom - 0.4f * innerTop);
            canvas.over (x, y, rim, outer.at (x, y));

            canvas.over (x, y, rgb (0xff050506), groove.at (x, y));

            // The face: near-black brushed metal, a touch lighter towards the top. Its
            // grain is drawn per design pixel, so it keeps its size at every zoom.
            const int gx0 = x / zoom, gy0 = y / zoom;
            const float brushed = 0.035f * gaussian ((uint32_t) (gx0 / 9), (uint32_t) gy0, 31u)
                                + 0.02f * gaussian ((uint32_t) gx0, (uint32_t) gy0, 32u);
            auto f = mix (rgb (0xff2b2c31), rgb (0xff0f0f13), smoothstep (0.05f, 0.95f, t));
            f = scale (f, (1.0f + brushed) * (0.55f + 0.45f * faceShade.at (x, y)));
            const float gx = (dpx - width * 0.5f) / (width * 0.42f), gy = (dpy - height * 0.18f) / (height * 0.36f);
            f = add (f, scale (rgb (0xffffffff), 0.05f * std::exp (-(gx * gx + gy * gy))));
            canvas.over (x, y, f, face.at (x, y));
        }
    }

    // The letters as large as the face allows: the emblem is mostly seen at footer
    // size, some 36 pixels high.
    const float capHeight = 84.0f;
    auto lettering = layOut ("VTX", capHeight, 0.1f);
    const float left = std::round (((float) width - lettering.width) * 0.5f);
    const float lettersTop = std::round (((float) height - capHeight) * 0.5f);
    lettering.letters.applyTransform (juce::AffineTransform::translation (left, lettersTop).followedBy (toOutput));

    paintLettering (canvas, lettering, lettersTop * s, capHeight * s, 2.5f * s, 2.5f * s, 3.0f * s, zoom);
    return toArgbImage (canvas, 0x77a7e002u);
}
} // namespace art
