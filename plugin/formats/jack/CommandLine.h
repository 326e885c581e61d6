#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace VTX
{
// The standalone program's command line, in the GNU style of JACK programs:
// --name VALUE and --name=VALUE alike, short forms for the common options.
struct CommandLine
{
    bool help = false;
    bool version = false;
    bool headless = false;
    bool connect = false;
    juce::String clientName { "Halcyra" };
    std::optional<juce::String> preset;

    // The options in `args` (without the program's name). On an unknown option, a
    // missing value or a stray argument: no result, and `error` says which.
    static std::optional<CommandLine> parse (const juce::StringArray& args, juce::String& error);

    static juce::String usage();
    static juce::String versionText();
};
} // namespace VTX
