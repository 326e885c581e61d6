#include "Artwork.h"
#include "Raster.h"

#include <cmath>
#include <vector>

namespace art
{
namespace
{
constexpr int width = 1344;
constexpr int height = 768;

// Gaussian noise blurred along the rows only: the long thin streaks that brushing
// leaves. Normalised to unit deviation so the recipe below sets the contrast.
Plane streaks (uint32_t seed, int radius, int passes)
{
    // Noise is drawn wider than the plate and cropped after blurring, so streaks run
    // off the edges instead of stretching the edge pixels.
    const int pad = radius * passes;
    Plane wide (width + 2 * pad, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < wide.width; ++x)
            wide.at (x, y) = gaussian ((uint32_t) x, (uint32_t) y, seed);

    for (int i = 0; i < passes; ++i)
        boxBlurRows (wide, radius);

    Plane p (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at (x, y) = wide.at (x + pad, y);

    double sum = 0.0, sq = 0.0;
    for (auto v : p.v)
    {
        sum += v;
        sq += (double) v * v;
    }
    auto mean = sum / (double) p.v.size();
    auto sd = std::sqrt (std::max (1.0e-12, sq / (double) p.v.size() - mean * mean));
    for (auto& v : p.v)
        v = (float) ((v - mean) / sd);

    return p;
}

// Broad, faint unevenness of the sheet, so the plate does not look computed.
Plane cloud (uint32_t seed)
{
    Plane p (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at (x, y) = gaussian ((uint32_t) x, (uint32_t) y, seed);

    gaussianBlur (p, 70.0f);

    float peak = 1.0e-6f;
    for (auto v : p.v)
        peak = std::max (peak, std::abs (v));
    for (auto& v : p.v)
        v /= peak;

    return p;
}

// Where a position along a design row is read from: linearly interpolated between
// pixel centres (at a centre it is that pixel's value exactly), held flat before the
// first centre and after the last. The grain planes are all the design's width.
struct Tap
{
    int x0, x1;
    float f;
};

Tap tapAt (float x)
{
    const float u = x - 0.5f;
    const int x0 = std::min (width - 1, std::max (0, (int) std::floor (u)));
    const int x1 = std::min (width - 1, x0 + 1);
    return { x0, x1, std::max (0.0f, u - (float) x0) };
}

float alongRow (const Plane& p, const Tap& t, int row)
{
    return p.at (t.x0, row) + (p.at (t.x1, row) - p.at (t.x0, row)) * t.f;
}

uint8_t quantise (float v, float dither)
{
    auto q = std::floor (clamp01 (v) * 255.0f + 0.5f + dither);
    return (uint8_t) std::min (255.0f, std::max (0.0f, q));
}
} // namespace

juce::Image renderPanelMetal (int zoom)
{
    // The grain planes are always drawn at the design's 1344 x 768, so every zoom shows
    // the same streaks: each output row takes its design row's streaks (rows stay as
    // crisp as brushing lines are), interpolated along the row, where they are smooth.
    // Light and dither are computed per output pixel.
    const auto fine = streaks (11u, 14, 2);
    const auto longer = streaks (12u, 110, 2);
    const auto sheet = cloud (13u);

    const float s = (float) zoom;
    const int w = width * zoom, h = height * zoom;
    juce::Image img (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (img, juce::Image::BitmapData::writeOnly);

    const float cx = width * 0.5f;

    // What depends on the column alone, or on the design row alone, is worked out once
    // for it: the same operations on the same values, so the same pixels. A soft pool
    // of light from above the top centre, and the vertical sheen that metal brushed
    // along x throws across its brushing, are functions of both coordinates, but their
    // terms in x are the same down each column.
    std::vector<float> poolAcross ((size_t) w), sheenAcross ((size_t) w), grain ((size_t) w), sheetRow ((size_t) w);
    std::vector<Tap> taps ((size_t) w);
    for (int x = 0; x < w; ++x)
    {
        const float px = ((float) x + 0.5f) / s;
        const float nx = (px - cx) / (float) width;
        poolAcross[(size_t) x] = -(nx * nx) / (0.36f * 0.36f);
        sheenAcross[(size_t) x] = std::exp (-(nx * nx) / (0.15f * 0.15f));
        taps[(size_t) x] = tapAt (px);
    }

    for (int row = 0; row < height; ++row)
    {
        // Neighbouring rows share a little of each other's grain, as real brushing
        // lines are a pixel or two wide, not exactly one. Every output row of a design
        // row has its grain.
        const int above = std::max (0, row - 1), below = std::min (height - 1, row + 1);
        for (int x = 0; x < w; ++x)
        {
            const auto& tap = taps[(size_t) x];
            auto along = [&tap] (const Plane& p, int r) { return alongRow (p, tap, r); };
            grain[(size_t) x] = 0.6f * (0.7f * along (longer, row) + 0.15f * (along (longer, above) + along (longer, below)))
                              + 0.4f * (0.7f * along (fine, row) + 0.15f * (along (fine, above) + along (fine, below)));
            sheetRow[(size_t) x] = along (sheet, row);
        }

        for (int y = row * zoom; y < (row + 1) * zoom; ++y)
        {
            const float py = ((float) y + 0.5f) / s;
            const float ny = py / (float) height;
            const float poolDown = (ny + 0.1f) * (ny + 0.1f) / (0.72f * 0.72f);
            const float sheenDown = std::exp (-ny * 1.6f);

            for (int x = 0; x < w; ++x)
            {
                const float pool = std::exp (poolAcross[(size_t) x] - poolDown);
                const float sheen = sheenAcross[(size_t) x] * sheenDown;
                const float lightness = pool + 0.55f * sheen;

                float v = 0.052f + 0.118f * lightness + 0.006f * sheetRow[(size_t) x];
                v *= 1.0f + (0.055f + 0.07f * lightness) * grain[(size_t) x];

                // Opaque: what setPixelColour would store, written in place.
                const float d = uniform ((uint32_t) x, (uint32_t) y, 14u) - uniform ((uint32_t) x, (uint32_t) y, 15u);
                reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y))
                    ->setARGB (255, quantise (v * 0.97f, d), quantise (v * 0.99f, d), quantise (v * 1.05f, d));
            }
        }
    }

    return img;
}
} // namespace art
