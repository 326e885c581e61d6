#pragma once

#include "Lv2Ports.h"
#include "formats/ClientProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>

namespace VTX::lv2
{
// One LV2 instance: the ports, their values carried into the parameters, and the
// state. The host's control input ports are the parameters as the host sees them: a
// port whose value changes between two runs is a value the host set (its own
// controls, automation, a preset, the editor's write through the host), taken at the
// start of the next block. A port that keeps its value changes nothing.
//
// So a state restored before or after the host sets its ports stays what plays: hosts
// set the ports a project holds around the restore, and a project of a release that
// had no control ports holds none, so the host leaves or sets their defaults, which
// change nothing. The host's ports are the one truth for what plays: a state holds
// the monitoring switches as off (as in every edition), and at the first run after a
// restore the two switches take whatever the host's ports hold for them, so a project
// reopened with Mono Check on in the host plays Mono Check on.
//
// The first run after instantiation or activation starts the sound on the ports'
// values, as if it had always stood on them: nothing glides from the defaults.
//
// Threads, as LV2 defines them: instantiation, activation, state and destruction on
// the host's main thread; run on its audio thread.
class Plugin
{
public:
    // Without a URID map (lv2apply gives none) the instance plays but has no state.
    Plugin (double sampleRate, const LV2_URID_Map* map);

    void connect (std::uint32_t port, void* data) noexcept;
    void activate();
    void run (std::uint32_t numSamples) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    ClientProcessor& client() noexcept { return instance; }

    // The value the host's port held at the last run, or the port's default before
    // the first (any thread). The editor uses it to tell what the host shows.
    float lastPortValue (Param p) const noexcept;

    static const LV2_Descriptor descriptor;

private:
    double rate;
    ClientProcessor instance;
    std::array<float*, numPorts> buffers {};
    std::array<float, numParams> seen {};                 // audio thread
    std::array<std::atomic<float>, numParams> published {}; // for the editor
    std::atomic<bool> restored { false };                   // monitoring ports count as seen at the next run
    std::atomic<bool> startOnPorts { true };                // the next run is the first since activation

    LV2_URID stateStringKey = 0, factoryPresetKey = 0, atomString = 0;
};
} // namespace VTX::lv2
