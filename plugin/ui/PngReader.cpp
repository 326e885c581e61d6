/*
 * Decodes a PNG held in memory into a JUCE image through libpng. readPng checks the signature,
 * lets readHeader accept or refuse the format, allocates the image only then, and has readRows
 * decode straight into its lines. The Input cursor feeds libpng throughout, and a libpng error
 * surfaces as false from whichever of the two steps was running.
 */
#include "PngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace VTX
{
namespace
{
struct Input
{
    const unsigned char* data;
    size_t size, position;
};

void readFromMemory (png_structp png, png_bytep out, png_size_t length)
{
    auto& in = *static_cast<Input*> (png_get_io_ptr (png));
    // position never exceeds size, so the subtraction cannot wrap. png_error does not return, so
    // the copy below runs only when enough bytes are left.
    if (length > in.size - in.position)
        png_error (png, "truncated");
    std::memcpy (out, in.data + in.position, length);
    in.position += length;
}

void ignoreWarning (png_structp, png_const_charp) {}

// libpng requires its error handler not to return; the jump makes the setjmp in the running step
// yield 1.
[[noreturn]] void jumpBack (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

// libpng reports errors by jumping back to the last setjmp. The frames that set one
// hold nothing with a destructor that a jump would skip: the image and its bitmap
// data live in the caller's frame.
struct Header
{
    png_uint_32 width = 0, height = 0;
    bool rgba = false;
};

bool readHeader (png_structp png, png_infop info, Input& input, Header& header)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, &input, readFromMemory);
    png_read_info (png, info);
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR (png, info, &header.width, &header.height, &depth, &colourType, &interlace, nullptr, nullptr);
    header.rgba = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (depth != 8 || (! header.rgba && colourType != PNG_COLOR_TYPE_RGB) || interlace != PNG_INTERLACE_NONE
        || header.width == 0 || header.height == 0 || header.width > 16384 || header.height > 65536)
        return false;

    // The framework's pixel layouts in memory: blue, green, red (and alpha last).
    png_set_bgr (png);
    png_read_update_info (png, info);
    // Guarantees that a decoded row fits an image line: 100 RGBA pixels must give exactly 400
    // bytes, 100 RGB pixels 300.
    return png_get_rowbytes (png, info) == (size_t) header.width * (header.rgba ? 4u : 3u);
}

bool readRows (png_structp png, const juce::Image::BitmapData& pixels)
{
    // Set again because the jump target from readHeader died when that function returned.
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    for (int y = 0; y < pixels.height; ++y)
        png_read_row (png, pixels.getLinePointer (y), nullptr);
    // Reads on to the end chunk, so a file cut off after its last row fails too.
    png_read_end (png, nullptr);
    return true;
}
} // namespace

juce::Image readPng (const void* data, size_t size)
{
    if (data == nullptr || size < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return {};

    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct (png);
    // libpng keeps a pointer to this cursor, so it has to outlive both steps.
    Input input { static_cast<const unsigned char*> (data), size, 0 };
    Header header;
    juce::Image image;
    if (info != nullptr && readHeader (png, info, input, header))
    {
        image = juce::Image (header.rgba ? juce::Image::ARGB : juce::Image::RGB, (int) header.width, (int) header.height,
                             false, juce::SoftwareImageType());
        bool read = false;
        {
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            read = readRows (png, pixels);
            // PNG stores colour unscaled by alpha, while PixelARGB expects it multiplied in.
            if (read && header.rgba)
                for (int y = 0; y < pixels.height; ++y)
                {
                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
                    for (int x = 0; x < pixels.width; ++x)
                        pixel[x].premultiply();
                }
        }
        if (! read)
            image = {};
    }
    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    return image;
}
} // namespace VTX
