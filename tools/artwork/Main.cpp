#include "Artwork.h"
#include "KnobFrameGroups.h"
#include "Raster.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// halcyra_artwork OUTPUT_FOLDER [ICON_FOLDER]
// Draws the plug-in's four pictures into OUTPUT_FOLDER, with the knob strip's frames
// also in the groups the plug-in embeds (KnobFrameGroups.h), and the standalone
// program's icon (halcyra.png, 256 x 256) into ICON_FOLDER. Every pixel comes from
// fixed geometry and seeded noise, so running it again gives the same bytes. The
// pictures at twice the resolution are not written: the plug-in draws them with the
// same code when a window needs them.
namespace
{
// The knob frames of one group, their rows interleaved.
juce::Image frameGroup (const juce::Image& strip, int group)
{
    const int side = strip.getWidth();
    juce::Image picture (juce::Image::ARGB, side, side * art::knobFramesPerGroup, false, juce::SoftwareImageType());
    const juce::Image::BitmapData from (strip, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (picture, juce::Image::BitmapData::writeOnly);
    for (int j = 0; j < art::knobFramesPerGroup; ++j)
        for (int y = 0; y < side; ++y)
            std::memcpy (to.getLinePointer (art::knobGroupRow (j, y)),
                         from.getLinePointer ((group * art::knobFramesPerGroup + j) * side + y), (size_t) side * 4);
    return picture;
}

// An RGBA PNG whose rows are stored unfiltered at zlib's best compression: the rows
// repeat the rows 16 up, which the compressor finds as they are and a row filter would
// hide. Straight colours as the framework's writer stores them, so the file decodes to
// the pixels of the strip's own PNG; no time or text chunk, so the same pixels give the
// same bytes.
bool writeUnfilteredPng (const juce::Image& image, const juce::File& file)
{
    std::unique_ptr<FILE, int (*) (FILE*)> out (std::fopen (file.getFullPathName().toRawUTF8(), "wb"), std::fclose);
    if (out == nullptr)
        return false;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        return false;
    }
    const int w = image.getWidth(), h = image.getHeight();
    png_init_io (png, out.get());
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level (png, 9);
    png_set_compression_mem_level (png, 9);
    png_write_info (png, info);

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<png_byte> row ((size_t) w * 4);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            auto p = *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
            p.unpremultiply();
            png_byte* o = &row[(size_t) x * 4];
            o[0] = p.getRed();
            o[1] = p.getGreen();
            o[2] = p.getBlue();
            o[3] = p.getAlpha();
        }
        png_write_row (png, row.data());
    }
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return std::fflush (out.get()) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER [ICON_FOLDER]\n", argv[0]);
        return 2;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    auto written = [] (const juce::File& file, const juce::Image& image) {
        std::printf ("%s  %d x %d  %s  %lld bytes\n", file.getFileName().toRawUTF8(), image.getWidth(), image.getHeight(),
                     image.hasAlphaChannel() ? "RGBA" : "RGB", (long long) file.getSize());
    };
    auto fail = [] (const juce::File& file) {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    };

    struct Picture
    {
        const char* file;
        juce::Image (*render) (int zoom);
        int zoom;
    };

    // The files' names are what the embedded resources are called by (logo_vtx.png
    // becomes BinaryData::logo_vtx_png).
    const Picture pictures[] = {
        { "logo_vtx.png", art::renderEmblem, 1 },
        { "logo_veltrax.png", art::renderWordmark, 1 },
        { "panel_metal.png", art::renderPanelMetal, 1 },
        { "knob_strip.png", art::renderKnobStrip, 1 },
    };

    std::vector<std::pair<juce::File, Picture>> jobs;
    for (auto& picture : pictures)
        jobs.emplace_back (folder.getChildFile (picture.file), picture);
    if (argc == 3)
    {
        const juce::File icons = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
        if (! icons.createDirectory())
        {
            std::fprintf (stderr, "cannot create %s\n", icons.getFullPathName().toRawUTF8());
            return 1;
        }
        jobs.emplace_back (icons.getChildFile ("halcyra.png"), Picture { "halcyra.png", art::renderIcon, 2 });
    }

    for (auto& [file, picture] : jobs)
    {
        const auto image = picture.render (picture.zoom);

        if (! art::writePng (image, file))
            return fail (file);
        written (file, image);

        // The strip as the plug-in embeds it.
        if (picture.render == art::renderKnobStrip)
        {
            for (int group = 0; group < art::knobFrameGroups; ++group)
            {
                const auto groupFile = folder.getChildFile ("knob_frames_" + juce::String (group) + ".png");
                const auto groupImage = frameGroup (image, group);
                if (! writeUnfilteredPng (groupImage, groupFile))
                    return fail (groupFile);
                written (groupFile, groupImage);
            }
        }
    }

    return 0;
}
