#pragma once

#include <juce_graphics/juce_graphics.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>

#include <cstddef>
#include <cstdint>
#include <new>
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

// Inline: the pictures call these for every pixel, the editor's 2x pictures at run
// time. The arithmetic is the same wherever they are compiled (no contraction, no
// fast-math), so inlining changes no pixel.
inline Rgb rgb (uint32_t argb)
{
    return { (float) ((argb >> 16) & 0xff) / 255.0f,
             (float) ((argb >> 8) & 0xff) / 255.0f,
             (float) (argb & 0xff) / 255.0f };
}

inline Rgb mix (Rgb a, Rgb b, float t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
}

inline Rgb scale (Rgb c, float k) { return { c.r * k, c.g * k, c.b * k }; }
inline Rgb add (Rgb a, Rgb b) { return { a.r + b.r, a.g + b.g, a.b + b.b }; }

inline float clamp01 (float x) { return std::min (1.0f, std::max (0.0f, x)); }

inline float smoothstep (float e0, float e1, float x)
{
    auto t = clamp01 ((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Stateless noise: the same (x, y, seed) always gives the same value, so nothing
// depends on evaluation order or on a generator's hidden state.
inline uint32_t hash (uint32_t x, uint32_t y, uint32_t seed)
{
    // Integer mixing in the style of a PCG output permutation: cheap, and no visible
    // structure at the scales used here.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// [0, 1)
inline float uniform (uint32_t x, uint32_t y, uint32_t seed)
{
    return (float) (hash (x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float gaussian (uint32_t x, uint32_t y, uint32_t seed);      // mean 0, sd about 1

// Memory for the planes and canvases, pages straight from the system that go back the
// moment a plane does. The editor draws its pictures in a host's process: through
// malloc, the first picture-sized buffer freed raises glibc's threshold for taking
// large blocks from the system, every later one comes from the heap, and the heap
// keeps it resident once freed; a window would leave its drawing's scratch behind.
template <typename T>
struct PageAllocator
{
    using value_type = T;

    PageAllocator() = default;
    template <typename U>
    PageAllocator (const PageAllocator<U>&) noexcept
    {
    }

    T* allocate (size_t n)
    {
        void* p = mmap (nullptr, n * sizeof (T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*> (p);
    }
    void deallocate (T* p, size_t n) noexcept { munmap (p, n * sizeof (T)); }

    template <typename U>
    bool operator== (const PageAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!= (const PageAllocator<U>&) const noexcept { return false; }
};

using Samples = std::vector<float, PageAllocator<float>>;

// One channel of float samples, row-major.
struct Plane
{
    int width = 0, height = 0;
    Samples v;

    Plane() = default;
    Plane (int w, int h, float fill = 0.0f) : width (w), height (h), v ((size_t) (w * h), fill) {}

    float& at (int x, int y) { return v[(size_t) (y * width + x)]; }
    float at (int x, int y) const { return v[(size_t) (y * width + x)]; }
    // Clamped to the edges, so offsets and blurs need no border cases.
    float clamped (int x, int y) const
    {
        x = std::min (width - 1, std::max (0, x));
        y = std::min (height - 1, std::max (0, y));
        return at (x, y);
    }

    // Bilinear sample at a fractional position (pixel centres at integer + 0.5).
    float sample (float x, float y) const
    {
        x -= 0.5f;
        y -= 0.5f;
        auto x0 = (int) std::floor (x), y0 = (int) std::floor (y);
        auto fx = x - (float) x0, fy = y - (float) y0;
        auto top = clamped (x0, y0) + (clamped (x0 + 1, y0) - clamped (x0, y0)) * fx;
        auto bottom = clamped (x0, y0 + 1) + (clamped (x0 + 1, y0 + 1) - clamped (x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }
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
    Samples r, g, b, a;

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
