// Writes the LV2 bundle's Turtle files beside the library:
//   halcyra_lv2_description BUNDLE_FOLDER LIBRARY_FILE_NAME
// The presets' values are what applying each factory preset in the editor's box sets,
// read from a processor that applied it.
#include "Lv2Description.h"
#include "Lv2Ports.h"

#include "PluginProcessor.h"
#include "state/Parameters.h"

#include <cstdlib>
#include <iostream>

using namespace VTX;

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: halcyra_lv2_description BUNDLE_FOLDER LIBRARY_FILE_NAME\n";
        return 2;
    }
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String library (argv[2]);

    // The processor makes its user preset folder; this one is a throw-away folder in
    // the build, not the home of whoever builds.
    const auto home = bundle.getSiblingFile (bundle.getFileName() + "-description-home");
    setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);

    std::vector<lv2::DescribedPreset> presets;
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        WidenerProcessor processor;
        const auto names = processor.presetManager.factoryPresetNames();
        for (int i = 0; i < names.size(); ++i)
        {
            processor.presetManager.applyFactoryPreset (i);
            lv2::DescribedPreset preset { names[i], {} };
            for (const auto& row : params::all())
                if (row.kind == ParameterKind::sound)
                    preset.portValues.emplace_back (lv2::portSymbol (row.param),
                                                    lv2::portValueOf (row.param,
                                                                      processor.apvts.getRawParameterValue (row.id)->load()));
            presets.push_back (std::move (preset));
        }
    }
    home.deleteRecursively();

    const std::pair<const char*, juce::String> files[] = {
        { "manifest.ttl", lv2::manifestTtl (library, presets) },
        { "dsp.ttl", lv2::dspTtl() },
        { "ui.ttl", lv2::uiTtl() },
        { "presets.ttl", lv2::presetsTtl (presets) },
    };
    for (const auto& [name, text] : files)
    {
        const auto file = bundle.getChildFile (name);
        if (! file.replaceWithText (text, false, false, "\n"))
        {
            std::cerr << "halcyra_lv2_description: cannot write " << file.getFullPathName() << '\n';
            return 1;
        }
    }
    return 0;
}
