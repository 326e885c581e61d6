#include "Artwork.h"
#include "Raster.h"

#include <cstdio>
#include <utility>
#include <vector>

// halcyra_artwork OUTPUT_FOLDER [ICON_FOLDER]
// Draws the plug-in's four embedded pictures, at 1x and at 2x, into OUTPUT_FOLDER,
// and the standalone program's icon (halcyra.png, 256 x 256) into ICON_FOLDER.
// Every pixel comes from fixed geometry and seeded noise, so running it again gives
// the same bytes.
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

    struct Picture
    {
        const char* file;
        juce::Image (*render) (int zoom);
        int zoom;
    };

    // The 1x set, then the same pictures at twice the resolution for windows drawn
    // larger than the design size. The files' names are what the embedded
    // resources are called by (logo_vtx_2x.png becomes BinaryData::logo_vtx_2x_png).
    const Picture pictures[] = {
        { "logo_vtx.png", art::renderEmblem, 1 },
        { "logo_veltrax.png", art::renderWordmark, 1 },
        { "panel_metal.png", art::renderPanelMetal, 1 },
        { "knob_strip.png", art::renderKnobStrip, 1 },
        { "logo_vtx_2x.png", art::renderEmblem, 2 },
        { "logo_veltrax_2x.png", art::renderWordmark, 2 },
        { "panel_metal_2x.png", art::renderPanelMetal, 2 },
        { "knob_strip_2x.png", art::renderKnobStrip, 2 },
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
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }

        std::printf ("%s  %d x %d  %s  %lld bytes\n", picture.file, image.getWidth(), image.getHeight(),
                     image.hasAlphaChannel() ? "RGBA" : "RGB", (long long) file.getSize());
    }

    return 0;
}
