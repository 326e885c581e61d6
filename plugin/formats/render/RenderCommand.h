#pragma once

#include "ParameterSettings.h"
#include "SoundFileRender.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace VTX
{
// `halcyra render INPUT... (-o OUTPUT | --out-dir DIR) [OPTION]...`: what the command
// line asks for, checked before any file is opened.
struct RenderCommand
{
    struct Job
    {
        juce::File input, output;
    };
    std::vector<Job> jobs; // one per input, in the command line's order
    std::optional<juce::String> preset;
    std::vector<ParameterSetting> settings; // applied over the preset, in order
    OutputFormat format;
    int threads = 0;    // files rendered at once
    int blockSize = defaultBlockSize;
    bool force = false; // existing outputs are replaced
    bool quiet = false; // errors only
    bool help = false;

    static constexpr int defaultBlockSize = 4096;

    // The options after "render". No result, with `error`, for anything the command
    // cannot do: exit status 2.
    static std::optional<RenderCommand> parse (const juce::StringArray& args, juce::String& error);
    static juce::String usage();
    // The cores this process may run on.
    static int coresAvailable();
};
} // namespace VTX
