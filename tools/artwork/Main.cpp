#include "Artwork.h"
#include "Raster.h"

#include <cstdio>

// halcyra_artwork OUTPUT_FOLDER
// Draws the plug-in's four embedded pictures into OUTPUT_FOLDER. Every pixel comes
// from fixed geometry and seeded noise, so running it again gives the same bytes.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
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
        juce::Image (*render)();
    };

    const Picture pictures[] = {
        { "logo_vtx.png", art::renderEmblem },
        { "logo_veltrax.png", art::renderWordmark },
        { "panel_metal.png", art::renderPanelMetal },
        { "knob_strip.png", art::renderKnobStrip },
    };

    for (auto& picture : pictures)
    {
        const auto file = folder.getChildFile (picture.file);
        const auto image = picture.render();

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
