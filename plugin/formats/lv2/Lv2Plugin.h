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
// The host's ports are the one truth for what plays, restores included. A state
// saved while the ports held what plays carries a mark (portsHoldValuesUri): its
// block gives only the preset name, and the first run after the restore takes every
// port's value, whatever the host wrote around the restore and whether the value
// changed (automation holding a port keeps what plays). A state without the mark, of
// a release that had no control ports (or saved before the host took the values of
// such a one), plays its block's values: its host holds no values for the ports, so
// it leaves or sets their defaults, which change nothing, and a port is followed
// again once its value changes; at the first run after such a restore the
// monitoring switches, which a state holds as off, take what the host's ports hold,
// so a project reopened with Mono Check on in the host plays Mono Check on.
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
    // the first (any thread).
    float lastPortValue (Param p) const noexcept;

    // Whether that value is what plays (HostParameters::playsAsHostValue): what the
    // host shows is what the instance plays (any thread). Not so only after a state
    // without the mark, until the host takes its values.
    bool portHoldsWhatPlays (Param p) const noexcept;

    static const LV2_Descriptor descriptor;

private:
    double rate;
    ClientProcessor instance;
    std::array<float*, numPorts> buffers {};
    std::array<float, numParams> seen {};                 // audio thread
    std::array<std::atomic<float>, numParams> published {}; // for the editor
    // What the next run takes from the ports after a restore: nothing more than their
    // changes, the monitoring switches' values too (a state without the mark), or
    // every port's value (a state with it, a bundled preset).
    enum Restored : int
    {
        nothingRestored,
        blockValues,
        portValues
    };
    std::atomic<int> restored { nothingRestored };
    std::atomic<bool> startOnPorts { true }; // the next run is the first since activation

    LV2_URID stateStringKey = 0, factoryPresetKey = 0, portsHoldValuesKey = 0, atomString = 0, atomBool = 0;
};
} // namespace VTX::lv2
