#pragma once

#include <juce_core/juce_core.h>

// Where the plug-in keeps the user's own files (presets, window settings), outside
// any host project.
namespace VTX
{
// The per-user configuration folder. On Linux: $XDG_CONFIG_HOME when it is an absolute
// path, else JUCE's user application-data folder (~/.config unless
// ~/.config/user-dirs.dirs says otherwise). Nothing is created.
juce::File userConfigFolder();

// <userConfigFolder>/Veltrax/Halcyra: holds the user preset folder "Presets" and the
// window settings file. Nothing is created.
juce::File pluginConfigFolder();
} // namespace VTX
