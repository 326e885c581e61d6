#pragma once

#include "Clap12.h"
#include "dsp/ChainControls.h"

#include <array>

namespace VTX::clap
{
// The controls a hardware controller's page shows (CLAP's remote controls): one page of
// eight, in the order a controller's knobs and buttons run. The sound in the order it
// flows, the crossover first (Mono Maker, Slope), then the side above it (Width, Air),
// the level (Output) and the fold's safety (Mono Guard); then the two listening
// switches an engineer reaches for while comparing (Mono Check, Delta). Bypass is left
// out: hosts put their own switch for it on every device (the parameter is the host's
// bypass).
inline constexpr std::array<Param, clap12::remoteControlsCount> mainPage { Param::monoFreq, Param::slope,     Param::width,
                                                                          Param::air,      Param::output,    Param::monoGuard,
                                                                          Param::monoCheck, Param::delta };

// The page's IDs and names, which hosts may store with a project's controller setup.
inline constexpr clap_id mainPageId = 1;
inline constexpr const char* mainPageSection = "Main";
inline constexpr const char* mainPageName = JucePlugin_Name;

// The extension: its calls on the host's main thread (others are refused).
extern const clap12::clap_plugin_remote_controls_t remoteControlsExtension;
} // namespace VTX::clap
