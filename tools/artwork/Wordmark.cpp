#include "Artwork.h"
#include "Metal.h"

#include <cmath>

namespace art
{
namespace
{
constexpr int width = 700;
constexpr int height = 108;

struct Stop
{
    float at;
    uint32_t colour;
};

template <size_t N>
Rgb ramp (const Stop (&stops)[N], float t)
{
    if (t <= stops[0].at)
        return rgb (stops[0].colour);

    for (size_t i = 1; i < N; ++i)
        if (t <= stops[i].at)
            return mix (rgb (stops[i - 1].colour), rgb (stops[i].colour),
                        (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));

    return rgb (stops[N - 1].colour);
}
} // namespace

// Polished silver with a horizon line a little above the middle, the look of
// bright metal reflecting a lit room.
Rgb silverAt (float t)
{
    static const Stop stops[] = { { 0.0f, 0xfff8f8f8 }, { 0.46f, 0xffcdced2 }, { 0.5f, 0xff9c9ea4 },
                                  { 0.78f, 0xffbfc1c6 }, { 1.0f, 0xffe2e3e6 } };
    return ramp (stops, t);
}

Rgb goldAt (float t)
{
    static const Stop stops[] = { { 0.0f, palette::goldBright }, { 0.55f, palette::gold }, { 1.0f, 0xffc48a00 } };
    return ramp (stops, t);
}

// Letters shaded as raised metal: the colour ramp over the cap height, a bright
// bevel on upper edges and a dark one on lower edges, over a soft drop shadow and
// a thin dark outline that keeps them crisp on the brushed background.
void paintLettering (Canvas& canvas, const Lettering& lettering, float top, float capHeight,
                     float shadowOffset, float shadowSigma, float outline, int zoom)
{
    juce::Path all (lettering.letters);
    all.addPath (lettering.accents);

    const auto silver = fillMask (lettering.letters, canvas.width, canvas.height);
    const auto gold = fillMask (lettering.accents, canvas.width, canvas.height);
    const auto union_ = fillMask (all, canvas.width, canvas.height);
    const auto rim = strokeMask (all, outline, canvas.width, canvas.height);

    Plane shadow (canvas.width, canvas.height);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            shadow.at (x, y) = union_.sample ((float) x + 0.5f, (float) y + 0.5f - shadowOffset);
    gaussianBlur (shadow, shadowSigma);

    const float bevel = capHeight * 0.03f;

    for (int y = 0; y < canvas.height; ++y)
    {
        for (int x = 0; x < canvas.width; ++x)
        {
            const float px = (float) x + 0.5f, py = (float) y + 0.5f;
            const float t = clamp01 ((py - top) / capHeight);

            canvas.over (x, y, rgb (0xff000000), 0.62f * shadow.at (x, y));
            canvas.over (x, y, rgb (0xff030304), 0.8f * rim.at (x, y));

            const float upper = clamp01 (union_.at (x, y) - union_.sample (px, py - bevel));
            const float lower = clamp01 (union_.at (x, y) - union_.sample (px, py + bevel));
            const float brushed = 1.0f + 0.025f * gaussian ((uint32_t) (x / zoom / 3), (uint32_t) (y / zoom), 21u);

            auto s = scale (silverAt (t), brushed);
            s = mix (s, rgb (0xffffffff), 0.55f * upper);
            s = scale (s, 1.0f - 0.35f * lower);
            canvas.over (x, y, s, silver.at (x, y));

            auto gd = scale (goldAt (t), brushed);
            gd = mix (gd, rgb (0xfffff7b0), 0.6f * upper);
            gd = scale (gd, 1.0f - 0.3f * lower);
            canvas.over (x, y, gd, gold.at (x, y));
        }
    }
}

juce::Image renderWordmark (int zoom)
{
    // The wordmark spans the picture with an even margin; the height is what is left
    // for the cap height once the shadow below has room.
    const auto unit = layOut ("VELTRAX", 1.0f, 0.17f);
    const float capHeight = std::floor (std::min (80.0f, 664.0f / unit.width));
    auto lettering = layOut ("VELTRAX", capHeight, 0.17f);

    const float left = std::round ((width - lettering.width) * 0.5f);
    const float top = std::round ((height - capHeight) * 0.5f) - 2.0f;

    // Laid out in design pixels as above, then drawn at the output's resolution.
    const float s = (float) zoom;
    auto move = juce::AffineTransform::translation (left, top).followedBy (juce::AffineTransform::scale (s));
    lettering.letters.applyTransform (move);
    lettering.accents.applyTransform (move);

    Canvas canvas (width * zoom, height * zoom);
    paintLettering (canvas, lettering, top * s, capHeight * s, 3.0f * s, 3.0f * s, 3.0f * s, zoom);
    return toArgbImage (canvas, 0x77a7e001u);
}
} // namespace art
