/*
 * Supplies the noise, blurs, shape masks and compositing that the pictures are built from, and the
 * last step from float to 8 bits. Noise and masks are held in a Plane, whose values a picture uses
 * as colour or opacity when it paints layers onto a Canvas. A Canvas stays premultiplied until
 * toArgbImage divides the alpha out and rounds, so rounding happens once, after all layers.
 * Randomness depends only on position and seed, which keeps repeated runs identical.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace art
{
float gaussian (uint32_t x, uint32_t y, uint32_t seed)
{
    // Sum of four uniforms (Irwin-Hall), rescaled to unit variance.
    float s = 0.0f;
    // Each seed takes four consecutive hash seeds of its own: 11 uses 44 to 47, 12 uses 48 to 51.
    for (uint32_t i = 0; i < 4; ++i)
        s += uniform (x, y, seed * 4u + i);
    // Four uniforms have mean 2 and variance 4/12, so the factor is the square root of 3; results
    // stay within about 3.46 of zero.
    return (s - 2.0f) * 1.7320508f;
}

void boxBlurRows (Plane& p, int radius)
{
    if (radius <= 0)
        return;

    std::vector<float> row ((size_t) p.width);
    const auto n = (float) (2 * radius + 1);

    for (int y = 0; y < p.height; ++y)
    {
        double sum = 0.0;  // double: a running sum over 1000+ samples must not drift
        for (int x = -radius; x <= radius; ++x)
            sum += p.clamped (x, y);

        // The window slides by adding the sample that enters and dropping the one that leaves.
        // Both are read from the unblurred row, hence the separate buffer. With radius 1, the row
        // 0 0 9 becomes 0 3 6, the edge sample counting twice at the end.
        for (int x = 0; x < p.width; ++x)
        {
            row[(size_t) x] = (float) (sum / n);
            sum += p.clamped (x + radius + 1, y) - p.clamped (x - radius, y);
        }

        std::copy (row.begin(), row.end(), p.v.begin() + (ptrdiff_t) y * p.width);
    }
}

void boxBlurColumns (Plane& p, int radius)
{
    if (radius <= 0)
        return;

    // Every column's running sum, advanced a row at a time for all columns together
    // (the plane is stored by rows); each column adds what it always added, in the
    // same order, into a plane of its own, since the sums still read the rows above.
    std::vector<double> sums ((size_t) p.width, 0.0);   // double: see boxBlurRows
    const auto n = (float) (2 * radius + 1);
    for (int y = -radius; y <= radius; ++y)
        for (int x = 0; x < p.width; ++x)
            sums[(size_t) x] += p.clamped (x, y);

    Plane blurred (p.width, p.height);
    for (int y = 0; y < p.height; ++y)
    {
        for (int x = 0; x < p.width; ++x)
        {
            blurred.at (x, y) = (float) (sums[(size_t) x] / n);
            sums[(size_t) x] += p.clamped (x, y + radius + 1) - p.clamped (x, y - radius);
        }
    }
    p.v.swap (blurred.v);
}

// Setting the variance equal to sigma squared gives w = sqrt(4 sigma^2 + 1), and the radius is (w
// - 1) / 2, rounded: sigma 70 gives 70. The radius is at least 1, so even sigma 0 blurs.
void gaussianBlur (Plane& p, float sigma)
{
    // Three passes of width w have variance 3 (w^2 - 1) / 12.
    auto r = std::max (1, (int) std::lround ((std::sqrt (4.0f * sigma * sigma + 1.0f) - 1.0f) / 2.0f));
    for (int i = 0; i < 3; ++i)
    {
        boxBlurRows (p, r);
        boxBlurColumns (p, r);
    }
}

namespace
{
// Reads the first byte of each pixel, so the image must be single-channel.
Plane maskFromImage (const juce::Image& img)
{
    Plane m (img.getWidth(), img.getHeight());
    const juce::Image::BitmapData data (img, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            m.at (x, y) = (float) data.getPixelPointer (x, y)[0] / 255.0f;

    return m;
}
} // namespace

Plane fillMask (const juce::Path& path, int width, int height, const juce::AffineTransform& transform)
{
    juce::Image img (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());
    {
        // The inner scope ends the drawing context before the pixels are read back.
        juce::Graphics g (img);
        g.setColour (juce::Colours::white);
        g.fillPath (path, transform);
    }
    return maskFromImage (img);
}

Plane strokeMask (const juce::Path& path, float strokeWidth, int width, int height)
{
    juce::Image img (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (img);
        g.setColour (juce::Colours::white);
        g.strokePath (path, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::square));
    }
    return maskFromImage (img);
}

Canvas::Canvas (int w, int h)
    : width (w), height (h),
      r ((size_t) (w * h)), g ((size_t) (w * h)), b ((size_t) (w * h)), a ((size_t) (w * h))
{
}

// Colour is straight on input and stored premultiplied. Full red at 0.5 on an empty pixel gives r
// = a = 0.5; repeated, both become 0.75. Coordinates are not checked.
void Canvas::over (int x, int y, Rgb c, float alpha)
{
    if (alpha <= 0.0f)
        return;

    alpha = std::min (alpha, 1.0f);
    auto i = (size_t) (y * width + x);
    auto keep = 1.0f - alpha;
    r[i] = c.r * alpha + r[i] * keep;
    g[i] = c.g * alpha + g[i] * keep;
    b[i] = c.b * alpha + b[i] * keep;
    a[i] = alpha + a[i] * keep;
}

// Light is scaled by coverage and capped at it, so no channel exceeds 1 once alpha is divided out:
// with a = 0.5, r = 0.4 and light of 0.5, the sum 0.65 is held at 0.5.
void Canvas::addLight (int x, int y, Rgb c, float amount)
{
    auto i = (size_t) (y * width + x);
    r[i] = std::min (a[i], r[i] + c.r * amount * a[i]);
    g[i] = std::min (a[i], g[i] + c.g * amount * a[i]);
    b[i] = std::min (a[i], b[i] + c.b * amount * a[i]);
}

namespace
{
uint8_t quantise (float v, float dither)
{
    // Dither can push past either end, so the result is clamped again: v = 1 with dither 0.6
    // floors to 256 and is stored as 255.
    auto q = std::floor (clamp01 (v) * 255.0f + 0.5f + dither);
    return (uint8_t) std::min (255.0f, std::max (0.0f, q));
}
} // namespace

juce::Image toArgbImage (const Canvas& c, uint32_t ditherSeed, int ditherTileHeight)
{
    juce::Image img (juce::Image::ARGB, c.width, c.height, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (img, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < c.height; ++y)
    {
        for (int x = 0; x < c.width; ++x)
        {
            auto i = (size_t) (y * c.width + x);
            auto alpha = c.a[i];
            auto a8 = quantise (alpha, 0.0f);

            // Alpha that rounds to zero is written as empty, which also keeps the division below
            // away from zero.
            if (a8 == 0)
            {
                data.setPixelColour (x, y, juce::Colours::transparentBlack);
                continue;
            }

            // Triangular dither of one step breaks up the slow gradients of the
            // dark surfaces; it is tied to the pixel position only.
            auto dy = (uint32_t) (ditherTileHeight > 0 ? y % ditherTileHeight : y);
            // One value between -1 and 1 serves all three channels, so they are nudged together.
            // With a tile height of 64, row 70 reuses row 6.
            auto d = uniform ((uint32_t) x, dy, ditherSeed) - uniform ((uint32_t) x, dy, ditherSeed + 1u);
            auto inv = 1.0f / alpha;
            data.setPixelColour (x, y, juce::Colour (quantise (c.r[i] * inv, d),
                                                     quantise (c.g[i] * inv, d),
                                                     quantise (c.b[i] * inv, d),
                                                     a8));
        }
    }

    return img;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;

    // Encoding to memory first means a failed encode leaves the existing file untouched.
    if (! png.writeImageToStream (image, bytes))
        return false;

    return file.replaceWithData (bytes.getData(), bytes.getDataSize());
}
} // namespace art
