#include "ConfigFolder.h"

#include <cstdlib>

namespace VTX
{
juce::File userConfigFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE 7.0.5 looks XDG_CONFIG_HOME up only as a line of ~/.config/user-dirs.dirs,
    // never in the environment, so the XDG base-directory rule is applied here:
    // an absolute $XDG_CONFIG_HOME wins; unset, empty or relative values are ignored.
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"))
    {
        const auto path = juce::String::fromUTF8 (xdg);
        if (path.startsWithChar ('/'))
            return juce::File (path);
    }
   #endif

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File pluginConfigFolder()
{
    return userConfigFolder().getChildFile ("Veltrax").getChildFile ("Halcyra");
}
} // namespace VTX
