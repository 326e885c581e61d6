#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// Float raster helpers shared by the four pictures. Shading is computed in float
// and quantised once, with dither, when a picture becomes a juce::Image; shapes
// are rasterised by JUCE's own software renderer into coverage masks.
namespace art
{
// Colour with straight (not premultiplied) components in 0..1.
struct Rgb
{
    float r = 0, g = 0, b = 0;
};

Rgb rgb (uint32_t argb);
Rgb mix (Rgb a, Rgb b, float t);
Rgb scale (Rgb c, float k);
Rgb add (Rgb a, Rgb b);
float smoothstep (float e0, float e1, float x);
float clamp01 (float x);

// Stateless noise: the same (x, y, seed) always gives the same value, so nothing
// depends on evaluation order or on a generator's hidden state.
uint32_t hash (uint32_t x, uint32_t y, uint32_t seed);
float uniform (uint32_t x, uint32_t y, uint32_t seed);       // [0, 1)
float gaussian (uint32_t x, uint32_t y, uint32_t seed);      // mean 0, sd about 1

// One channel of float samples, row-major.
struct Plane
{
    int width = 0, height = 0;
    std::vector<float> v;

    Plane() = default;
    Plane (int w, int h, float fill = 0.0f) : width (w), height (h), v ((size_t) (w * h), fill) {}

    float& at (int x, int y) { return v[(size_t) (y * width + x)]; }
    float at (int x, int y) const { return v[(size_t) (y * width + x)]; }
    // Clamped to the edges, so offsets and blurs need no border cases.
    float clamped (int x, int y) const;
    // Bilinear sample at a fractional position (pixel centres at integer + 0.5).
    float sample (float x, float y) const;
};

void boxBlurRows (Plane& p, int radius);
void boxBlurColumns (Plane& p, int radius);
// Three box passes approximate a Gaussian of the given standard deviation.
void gaussianBlur (Plane& p, float sigma);

// Coverage (0..1) of a filled path, rendered by JUCE's anti-aliasing rasteriser,
// after the transform (a picture's design-to-output scale).
Plane fillMask (const juce::Path& path, int width, int height,
                const juce::AffineTransform& transform = {});
// Coverage of a path's outline stroked with the given width.
Plane strokeMask (const juce::Path& path, float strokeWidth, int width, int height);

// Premultiplied float RGBA picture that layers are composited onto.
struct Canvas
{
    int width = 0, height = 0;
    std::vector<float> r, g, b, a;

    Canvas (int w, int h);
    // Source-over of a colour at the given coverage/opacity.
    void over (int x, int y, Rgb c, float alpha);
    // Adds light (premultiplied) without changing coverage: highlights inside a shape.
    void addLight (int x, int y, Rgb c, float amount);
};

// Quantises to 8 bits with triangular dither of one step (seeded, per pixel). With
// a tile height the dither pattern repeats every that many rows (one per frame of
// a filmstrip, so turning a knob does not make its surface shimmer).
juce::Image toArgbImage (const Canvas& c, uint32_t ditherSeed, int ditherTileHeight = 0);

// Writes a PNG through JUCE's writer; the file has no time or text chunk, so the
// same pixels always give the same bytes.
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace art
