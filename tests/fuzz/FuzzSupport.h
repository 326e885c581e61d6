#pragma once

#include "PluginProcessor.h"
#include "../support/TempFolder.h"

#include <cstdlib>
#include <memory>

// One JUCE runtime and one processor for the whole fuzzing run, with the preset
// folder in a temporary XDG home.
struct FuzzWorld
{
    FuzzWorld()
    {
        home = VTX::test::makeTempFolder ("halcyra-fuzz-home");
        setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<VTX::WidenerProcessor>();
    }

    ~FuzzWorld()
    {
        processor.reset();
        home.deleteRecursively();
    }

    // Every parameter is finite and inside its range, whatever came in.
    bool parametersSound() const
    {
        for (auto* p : processor->getParameters())
        {
            const float v = p->getValue();
            if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
                return false;
        }
        return true;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home;
    std::unique_ptr<VTX::WidenerProcessor> processor;
};
