#include "Artwork.h"
#include "Raster.h"

#include <cmath>

namespace art
{
namespace
{
constexpr int frameSide = knobFrameSide;
constexpr int frameCount = knobFrameCount;
constexpr float centre = frameSide * 0.5f;
constexpr uint32_t ditherSeed = 0x6b6e6f62u;

// Radii in pixels of a 150-pixel frame. The look draws the frame into the knob's
// body square and its gold ring just outside it, so the knob fills the frame.
constexpr float outerRadius = 72.5f;    // edge of the knurled skirt
constexpr float skirtTop = 60.5f;       // skirt meets the rounded chamfer
constexpr float capRadius = 57.0f;      // flat brushed cap inside the chamfer
constexpr float pointerFrom = 15.0f;    // pointer runs along this radial span
constexpr float pointerTo = 50.0f;
constexpr float pointerHalfWidth = 3.4f;
constexpr int knurlRidges = 40;

// First and last pointer angles: the value ring's 289.8 degree sweep from 215 degrees.
constexpr double startAngle = 215.0 * juce::MathConstants<double>::pi / 180.0;
constexpr double sweep = 289.8 * juce::MathConstants<double>::pi / 180.0;

struct Vec3
{
    float x, y, z;
};

Vec3 normalise (Vec3 v)
{
    auto l = std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    return { v.x / l, v.y / l, v.z / l };
}

float dot (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Screen coordinates, y down, z towards the viewer: the light comes from above the
// panel's top edge, like the metal's own highlight.
const Vec3 light = normalise ({ 0.0f, -0.65f, 1.0f });
const Vec3 halfway = normalise ({ light.x, light.y, light.z + 1.0f });

float coverage (float signedDistance) { return clamp01 (0.5f - signedDistance); }

struct Lit
{
    float diffuse, specular;
};

Lit shade (Vec3 n, float shininess)
{
    return { std::max (0.0f, dot (n, light)), std::pow (std::max (0.0f, dot (n, halfway)), shininess) };
}

// Fine concentric lathe marks on the cap: value noise over the radius, so they stay
// put while the knob turns, as real turning marks would under a fixed light.
float latheMarks (float r)
{
    auto t = r * 1.7f;
    auto i = (int) std::floor (t);
    auto f = smoothstep (0.0f, 1.0f, t - (float) i);
    auto a = uniform ((uint32_t) i, 0u, 71u), b = uniform ((uint32_t) (i + 1), 0u, 71u);
    return (a + (b - a) * f) - 0.5f;
}

Rgb skirtColour (float dx, float dy, float r, float turned)
{
    // The skirt falls away outwards, steeper towards its rim; the knurl ridges turn
    // with the knob and tilt the surface sideways.
    auto u = clamp01 ((r - skirtTop) / (outerRadius - skirtTop));
    auto tilt = 0.3f + 0.8f * u;
    auto radial = juce::Point<float> (dx / r, dy / r);
    auto tangent = juce::Point<float> (-radial.y, radial.x);
    auto ridge = 0.6f * std::sin (turned * (float) knurlRidges);

    auto n = normalise ({ radial.x * std::sin (tilt) + tangent.x * ridge,
                          radial.y * std::sin (tilt) + tangent.y * ridge,
                          std::cos (tilt) });
    auto lit = shade (n, 22.0f);
    auto base = rgb (0xff1d1d22);
    auto c = scale (base, 0.3f + 1.4f * lit.diffuse);
    c = add (c, scale (rgb (0xffc8cad0), 0.4f * lit.specular));

    // A fine catch-light along the rim where it faces the light, so the knob's outline
    // reads against the dark panel.
    auto facing = std::max (0.0f, -radial.y);
    auto lip = std::exp (-std::pow ((r - (outerRadius - 2.2f)) / 0.9f, 2.0f));
    return add (c, scale (rgb (0xffd0d2d8), 0.22f * lip * facing * facing * (0.75f + 0.25f * ridge / 0.6f)));
}

Rgb chamferColour (float dx, float dy, float r)
{
    // A rounded polished edge: flat where it meets the cap, steep at the skirt.
    auto u = clamp01 ((r - capRadius) / (skirtTop - capRadius));
    auto tilt = 1.15f * u;
    auto n = normalise ({ dx / r * std::sin (tilt), dy / r * std::sin (tilt), std::cos (tilt) });
    auto lit = shade (n, 30.0f);
    auto c = scale (rgb (0xff2a2a30), 0.35f + 1.15f * lit.diffuse);
    return add (c, scale (rgb (0xffd6d8de), 0.62f * lit.specular));
}

Rgb capColour (float dy, float r, float angle)
{
    // Concentric brushing reflects a streak along the line through the centre that
    // points at the light: strong at twelve o'clock, weaker at six.
    auto c2 = std::cos (angle) * std::cos (angle);
    auto towardsLight = std::cos (angle) > 0.0f ? 1.0f : 0.55f;
    auto streak = towardsLight * (0.2f * std::pow (c2, 7.0f) + 0.09f * std::pow (c2, 1.5f));
    auto fade = 0.55f + 0.45f * smoothstep (0.0f, capRadius, r);   // streak weaker near the hub
    auto tint = 1.0f - 0.12f * dy / capRadius;                    // a touch lighter at the top

    auto c = scale (rgb (0xff1d1d22), tint * (1.0f + 0.09f * latheMarks (r)));
    return add (c, scale (rgb (0xffb4b7c0), streak * fade * (1.0f + 0.6f * latheMarks (r + 0.37f))));
}

// Distance to the pointer's centre line (a segment along `dir` from pointerFrom to pointerTo).
float pointerDistance (float dx, float dy, float dirX, float dirY)
{
    auto along = juce::jlimit (pointerFrom, pointerTo, dx * dirX + dy * dirY);
    auto px = dx - dirX * along, py = dy - dirY * along;
    return std::sqrt (px * px + py * py);
}

// Draws frame `frame` into the canvas's rows from `top` on.
void renderFrame (Canvas& canvas, int frame, int top, int zoom)
{
    const auto angle = startAngle + sweep * (double) frame / (double) (frameCount - 1);
    const auto dirX = (float) std::sin (angle), dirY = (float) -std::cos (angle);
    const int side = frameSide * zoom;

    // Shading works in the 150-pixel frame's own units at every zoom, so each radius,
    // width and noise above keeps its meaning; a signed distance becomes output pixels
    // only for its anti-aliased edge, which is one output pixel wide.
    const float s = (float) zoom;
    auto edgeCoverage = [s] (float designDistance) { return coverage (designDistance * s); };

    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            const float dx = ((float) x + 0.5f) / s - centre, dy = ((float) y + 0.5f) / s - centre;
            const float r = std::max (1.0e-3f, std::sqrt (dx * dx + dy * dy));
            const float alpha = edgeCoverage (r - outerRadius);
            if (alpha <= 0.0f)
                continue;

            const float theta = std::atan2 (dx, -dy);   // clockwise from twelve o'clock
            const float turned = theta - (float) angle;

            // A layer of no coverage leaves the colour as it is (mix by exactly 0), so
            // its shading is worked out only where it shows.
            auto c = skirtColour (dx, dy, r, turned);
            if (const float chamfer = edgeCoverage (r - skirtTop); chamfer > 0.0f)
                c = mix (c, chamferColour (dx, dy, r), chamfer);
            if (const float cap = edgeCoverage (r - capRadius); cap > 0.0f)
                c = mix (c, capColour (dy, r, theta), cap);

            // Shadow lines where the chamfer meets the skirt and the cap, and a dark
            // lip at the very rim so the knob reads against the dark panel.
            c = scale (c, 1.0f - 0.55f * edgeCoverage (std::abs (r - skirtTop) - 0.6f));
            c = scale (c, 1.0f - 0.45f * edgeCoverage (std::abs (r - capRadius) - 0.45f));
            c = scale (c, 1.0f - 0.5f * smoothstep (outerRadius - 1.2f, outerRadius, r));

            // The pointer is an inlay: a soft dark groove, shifted down by the top
            // light, then the light line itself, brighter towards its tip.
            const float groove = pointerDistance (dx, dy - 1.0f, dirX, dirY) - (pointerHalfWidth + 1.4f);
            c = mix (c, rgb (0xff050506), 0.75f * smoothstep (1.6f, -0.6f, groove));

            const float d = pointerDistance (dx, dy, dirX, dirY) - pointerHalfWidth;
            if (const float line = edgeCoverage (d); line > 0.0f)
            {
                const float along = juce::jlimit (0.0f, 1.0f, ((dx * dirX + dy * dirY) - pointerFrom) / (pointerTo - pointerFrom));
                const float edge = clamp01 (-d / pointerHalfWidth);           // 0 at the rim, 1 on the centre line
                auto pointer = mix (rgb (0xffb9bbc0), rgb (0xfff6f6f4), 0.55f + 0.45f * std::sqrt (edge));
                pointer = scale (pointer, 0.9f + 0.1f * along);
                c = mix (c, pointer, line);
            }

            canvas.over (x, top + y, c, alpha);
        }
    }
}
} // namespace

juce::Image renderKnobStrip (int zoom)
{
    const int side = frameSide * zoom;
    Canvas canvas (side, side * frameCount);

    for (int frame = 0; frame < frameCount; ++frame)
        renderFrame (canvas, frame, frame * side, zoom);

    // The dither repeats with every frame, so each frame is what renderKnobFrame draws.
    return toArgbImage (canvas, ditherSeed, side);
}

juce::Image renderKnobFrame (int frame, int zoom)
{
    const int side = frameSide * zoom;
    Canvas canvas (side, side);
    renderFrame (canvas, frame, 0, zoom);
    return toArgbImage (canvas, ditherSeed, side);
}
} // namespace art
