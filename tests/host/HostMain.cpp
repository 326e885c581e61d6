#include "HostFixture.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace
{
juce::File resolveBundle (std::string path)
{
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical (path, ec);
    return juce::File (ec ? path : canonical.string());
}

// What a host shows after scanning the bundle and inserting the plug-in.
int describe (const juce::File& bundle)
{
    const auto desc = host::describeVst3 (bundle);
    if (desc.name.isEmpty())
    {
        std::cerr << "No VST3 plug-in found in " << bundle.getFullPathName() << "\n";
        return 1;
    }
    auto instance = host::createVst3Instance (bundle);
    if (instance == nullptr)
        return 1;

    std::cout << "Bundle:      " << bundle.getFullPathName() << "\n"
              << "Name:        " << desc.name << "\n"
              << "Vendor:      " << desc.manufacturerName << "\n"
              << "Version:     " << desc.version << "\n"
              << "Category:    " << desc.category << "\n"
              << "Channels:    " << desc.numInputChannels << " in, " << desc.numOutputChannels << " out\n"
              << "Parameters:  " << instance->getParameters().size() << "\n";
    for (auto* p : instance->getParameters())
        std::cout << "  " << p->getName (100) << ": " << p->getCurrentValueAsText() << (p->getLabel().isEmpty() ? juce::String() : " (unit " + p->getLabel() + ")") << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    bool describeOnly = false;
    std::string bundlePath;
    if (auto* env = std::getenv ("HALCYRA_VST3"))
        bundlePath = env;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--describe")
            describeOnly = true;
        else if (arg.rfind ("--bundle=", 0) == 0)
            bundlePath = arg.substr (9);
        else if (arg.rfind ("--", 0) != 0)
            bundlePath = arg;
    }

    if (bundlePath.empty())
    {
        std::cerr << "usage: halcyra_host [--describe] --bundle=PATH/Halcyra.vst3 [gtest options]\n";
        return 2;
    }

    host::vst3Bundle() = resolveBundle (bundlePath);

    if (describeOnly)
        return describe (host::vst3Bundle());

    // The hosted plug-in lives in this process and creates its preset folder in the
    // user's configuration folder: the test run gets a temporary one of its own.
    const auto configHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("halcyra-host-config", {}, false);
    configHome.createDirectory();
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

    const int result = RUN_ALL_TESTS();
    configHome.deleteRecursively();
    return result;
}
