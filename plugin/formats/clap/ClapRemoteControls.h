#pragma once

#include "Clap12.h"
#include "dsp/ChainControls.h"

#include <array>

namespace VTX::clap
{
// The controls a hardware controller's pages show (CLAP's remote controls): pages of
// eight, in the order a controller's knobs and buttons run.
// The main page: the sound in the order it flows, the crossover first (Mono Maker,
// Slope), then the side above it (Width, Air), the level (Output) and the fold's safety
// (Mono Guard); then the two listening switches an engineer reaches for while comparing
// (Mono Check, Delta). Bypass is left out: hosts put their own switch for it on every
// device (the parameter is the host's bypass).
// The bands' page: the three band widths from low to high, the two splits between
// them, then what acts on every band (Width, Air, the Mono Guard), so the width of the
// whole and of each band sit on one page.
struct RemotePage
{
    clap_id id;
    const char* section;
    const char* name;
    std::array<Param, clap12::remoteControlsCount> controls;
};

inline constexpr std::array<RemotePage, 2> remotePages { {
    { 1, "Main", JucePlugin_Name,
      { Param::monoFreq, Param::slope, Param::width, Param::air, Param::output, Param::monoGuard, Param::monoCheck,
        Param::delta } },
    { 2, "Bands", "Bands",
      { Param::lowWidth, Param::midWidth, Param::highWidth, Param::lowMidFreq, Param::midHighFreq, Param::width,
        Param::air, Param::monoGuard } },
} };

// The extension: its calls on the host's main thread (others are refused).
extern const clap12::clap_plugin_remote_controls_t remoteControlsExtension;
} // namespace VTX::clap
