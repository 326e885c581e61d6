/*
 * Runs the host tests or, with --describe, prints what VST3, LV2 and CLAP hosts see of the given
 * plug-ins. Paths come from the environment and then the command line, and are stored in the
 * fixtures' shared File objects, which has to happen before the tests or the describe functions
 * read them. The exit status carries the outcome: 0 for success, 1 for a failure, 2 when no
 * plug-in was given and 77 when tests were skipped without a failure.
 */
#include "ClapHost.h"
#include "HostFixture.h"
#include "Lv2Fixture.h"
#include "../support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

using namespace VTX;
using namespace VTX::test;

namespace
{
juce::File resolveBundle (std::string path)
{
    // The error code overload does not report a file system error by throwing; the path is then
    // used as it was given. Otherwise symbolic links and dot segments are resolved, and the last
    // parts of the path need not exist.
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
    // createVst3Instance has already reported the reason, so nothing more is printed.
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

// What an LV2 host sees: JUCE's LV2 host scans the bundle's folder and inserts the
// plug-in by its URI.
int describeLv2 (const juce::File& bundle)
{
    const auto desc = host::describeLv2 (bundle);
    if (desc.name.isEmpty())
    {
        std::cerr << "No LV2 plug-in <" << host::lv2Uri() << "> found in " << bundle.getFullPathName() << "\n";
        return 1;
    }
    auto instance = host::createLv2Instance (bundle);
    if (instance == nullptr)
        return 1;

    std::cout << "Bundle:      " << bundle.getFullPathName() << "\n"
              << "URI:         " << desc.fileOrIdentifier << "\n"
              << "Name:        " << desc.name << "\n"
              << "Maker:       " << desc.manufacturerName << "\n"
              << "Channels:    " << desc.numInputChannels << " in, " << desc.numOutputChannels << " out\n"
              << "Loaded:      " << host::loadedLv2Libraries().joinIntoString (", ") << "\n"
              << "Parameters:  " << instance->getParameters().size() << "\n";
    // The bypass is recognised by comparing pointers with the instance's own bypass parameter, not
    // by its name.
    for (auto* p : instance->getParameters())
        std::cout << "  " << p->getName (100) << ": " << p->getCurrentValueAsText()
                  << (p == instance->getBypassParameter() ? " (the host's own bypass, on the plug-in's lv2:enabled port)" : "")
                  << "\n";

    const auto loaded = host::loadedLv2Libraries();
    // Passes only when exactly one library is loaded and its path equals this bundle's, character
    // for character. The check comes after the listing, so the details are printed even when the
    // result is 1.
    if (loaded != juce::StringArray (bundle.getChildFile ("libHalcyra.so").getFullPathName()))
    {
        std::cerr << "Hosts load another bundle with the same URI first: " << loaded.joinIntoString (", ") << "\n";
        return 1;
    }
    return 0;
}

// What a CLAP host sees: the project's own CLAP host loads the library and creates
// the plug-in through its factory.
int describeClap (const juce::File& library)
{
    host::ClapHost clap (library);
    if (! clap.ok())
    {
        std::cerr << "No CLAP plug-in could be created from " << library.getFullPathName() << "\n";
        return 1;
    }
    const auto& d = *clap.descriptor;
    juce::StringArray features;
    // The feature list ends with a null pointer, and the list pointer itself is also checked for
    // null.
    for (auto** f = d.features; f != nullptr && *f != nullptr; ++f)
        features.add (*f);
    const auto* params = clap.params();
    // A plug-in without the parameter extension is listed with 0 parameters, and the loop below
    // does not run.
    const auto count = params != nullptr ? params->count (clap.plugin) : 0u;
    std::cout << "Library:     " << library.getFullPathName() << "\n"
              << "ID:          " << d.id << "\n"
              << "Name:        " << d.name << "\n"
              << "Vendor:      " << d.vendor << "\n"
              << "Version:     " << d.version << "\n"
              << "Features:    " << features.joinIntoString (", ") << "\n"
              << "Parameters:  " << count << "\n";
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Parameters are enumerated by index, but values and texts are asked for by the id that
        // get_info fills in, so get_info must come first. If one of the three calls fails, that
        // parameter gets no line although the count above includes it.
        clap_param_info_t info {};
        double value = 0.0;
        char text[128] {};
        if (params->get_info (clap.plugin, i, &info) && params->get_value (clap.plugin, info.id, &value)
            && params->value_to_text (clap.plugin, info.id, value, text, sizeof (text)))
            std::cout << "  " << info.name << ": " << text << " (id " << info.id
                      << ((info.flags & CLAP_PARAM_IS_BYPASS) != 0 ? ", the host's bypass" : "") << ")\n";
    }
    return 0;
}

// A private configuration folder for this run: whatever the plug-ins write under
// the XDG configuration folder (their preset folder) never reaches ~/.config.
struct PrivateConfigFolder
{
    PrivateConfigFolder()
    {
        folder = VTX::test::makeTempFolder ("halcyra_host_config");
        // The final 1 replaces a value already set in the environment. setenv copies the text, so
        // the temporary string may go away afterwards.
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~PrivateConfigFolder() { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Comes before the JUCE initialiser, so the variable is set before JUCE starts, and the folder
    // is deleted only after JUCE has shut down.
    const PrivateConfigFolder config;
    juce::ScopedJuceInitialiser_GUI juce;

    bool describeOnly = false;
    std::string bundlePath, lv2BundlePath, clapPath, presetFolderPath;
    // The environment only supplies starting values; an argument read below replaces them.
    if (auto* env = std::getenv ("HALCYRA_VST3"))
        bundlePath = env;
    if (auto* env = std::getenv ("HALCYRA_LV2"))
        lv2BundlePath = env;
    if (auto* env = std::getenv ("HALCYRA_CLAP"))
        clapPath = env;

    // InitGoogleTest has already taken its own options out of argv. rfind with position 0 tests
    // for a prefix, and substr skips its length: "--bundle=" has 9 characters, so
    // "--bundle=/tmp/A.vst3" leaves "/tmp/A.vst3". An argument without leading dashes is taken as
    // the VST3 bundle, the last one given wins, and unknown options are ignored.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--describe")
            describeOnly = true;
        else if (arg.rfind ("--bundle=", 0) == 0)
            bundlePath = arg.substr (9);
        else if (arg.rfind ("--lv2-bundle=", 0) == 0)
            lv2BundlePath = arg.substr (13);
        else if (arg.rfind ("--clap=", 0) == 0)
            clapPath = arg.substr (7);
        else if (arg.rfind ("--vst3-presets=", 0) == 0)
            presetFolderPath = arg.substr (15);
        else if (arg.rfind ("--", 0) != 0)
            bundlePath = arg;
    }

    // A preset folder alone is not enough to run; at least one plug-in path is needed.
    if (bundlePath.empty() && lv2BundlePath.empty() && clapPath.empty())
    {
        std::cerr << "usage: halcyra_host [--describe] [--bundle=PATH/Halcyra.vst3] [--lv2-bundle=PATH/Halcyra.lv2]\n"
                     "                    [--clap=PATH/Halcyra.clap] [--vst3-presets=FOLDER] [gtest options]\n"
                     "  the LV2 and CLAP tests also need the VST3 bundle, to compare the editions;\n"
                     "  FOLDER holds the factory presets' .vstpreset files (their tests skip without it)\n";
        return 2;
    }

    // The accessors return references, so these assignments fill the objects the tests read later.
    // A path that was not given leaves its File empty.
    if (! bundlePath.empty())
        host::vst3Bundle() = resolveBundle (bundlePath);
    if (! lv2BundlePath.empty())
        host::lv2Bundle() = resolveBundle (lv2BundlePath);
    if (! clapPath.empty())
        host::clapLibrary() = resolveBundle (clapPath);
    if (! presetFolderPath.empty())
        host::vst3PresetFolder() = resolveBundle (presetFolderPath);

    if (describeOnly)
    {
        int result = 0;
        // Results are combined with OR, so one failing format makes the status 1 while the others
        // are still described: 1 | 0 | 0 is 1.
        if (! bundlePath.empty())
            result |= describe (host::vst3Bundle());
        if (! lv2BundlePath.empty())
        {
            // The blank line only separates this section from one before it, so the first section
            // printed has none above it.
            if (! bundlePath.empty())
                std::cout << "\n";
            result |= describeLv2 (host::lv2Bundle());
        }
        if (! clapPath.empty())
        {
            if (! bundlePath.empty() || ! lv2BundlePath.empty())
                std::cout << "\n";
            result |= describeClap (host::clapLibrary());
        }
        return result;
    }

    // The hosted plug-in lives in this process and creates its preset folder in the
    // user's configuration folder: the test run gets a temporary one of its own.
    const auto configHome = VTX::test::makeTempFolder ("halcyra-host-config");
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

    // 77 when nothing failed but something skipped, so ctest (SKIP_RETURN_CODE) lists
    // the run as skipped instead of passed.
    int result = RUN_ALL_TESTS();
    // Deleted only once the tests have finished, since hosted plug-ins may write there while they
    // run.
    configHome.deleteRecursively();
    // Only a result of 0 is replaced, so a run with one failure and three skipped tests still
    // returns 1.
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        result = 77;
    return result;
}
