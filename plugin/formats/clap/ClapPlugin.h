#pragma once

#include "Clap12.h"
#include "ClapHeaders.h"
#include "ClapSleep.h"
#include "formats/ClientProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace VTX::clap
{
class Gui;

// The plug-in's CLAP identity, set once in the build (HALCYRA_CLAP_ID): hosts store
// it in every project, so it never changes once released.
inline constexpr const char* pluginId = HALCYRA_CLAP_ID;

const clap_plugin_descriptor_t& descriptor() noexcept;

// What the host offers, each looked up once in init and checked before every use:
// a host may offer none of them.
struct HostExtensions
{
    const clap_host_params_t* params = nullptr;
    const clap_host_state_t* state = nullptr;
    const clap_host_gui_t* gui = nullptr;
    const clap_host_timer_support_t* timers = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap12::clap_host_preset_load_t* presetLoad = nullptr;
};

// One CLAP instance: the clap_plugin the host holds, the processor's life cycle
// (ClientProcessor), the parameters as plain values with sample-accurate events, the
// state, the audio ports and, through Gui, the editor.
//
// Parameters: the host's values (events in process and flush) go to
// HostParameters::setFromHost at their sample, and its modulation of the modulatable
// ones to HostParameters::setModulationFromHost; the plug-in's own changes (the editor,
// a preset, a restored state) go back to the host as gesture and value events from
// the next process, or, while the plug-in does not process, from a flush it asks the
// host for. Changes a saved state keeps mark the host's project as changed.
//
// Threads are CLAP's: a call the host's thread-check says is on the wrong thread is
// ignored (answered with false, an error or nothing), never run.
class Plugin
{
public:
    explicit Plugin (const clap_host_t* host);
    ~Plugin();

    const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }
    static Plugin* from (const clap_plugin_t* p) noexcept;

    // clap_plugin
    bool init();
    bool activate (double sampleRate, std::uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t* process) noexcept;
    const void* extension (const char* id) const;
    void onMainThread();

    // clap_plugin_params
    bool parameterInfo (std::uint32_t index, clap_param_info_t* info) const;
    bool parameterValue (clap_id id, double* value) const;
    bool valueToText (clap_id id, double value, char* display, std::uint32_t size) const;
    bool textToValue (clap_id id, const char* display, double* value) const;
    void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    // clap_plugin_state
    bool save (const clap_ostream_t* stream);
    bool load (const clap_istream_t* stream);

    // clap_plugin_preset_load: a factory preset by its name (locationPlugin, the name as
    // load key) or a user preset file by its path (locationFile), applied as the
    // editor's preset box applies it; what a restore changes, so the host reads the
    // values again (rescan) and hears of the load, or of the failure, through its
    // preset-load extension.
    bool loadPreset (std::uint32_t kind, const char* location, const char* loadKey);

    // clap_plugin_tail: the tail in samples at the rate of the last activation. Main
    // and audio thread.
    std::uint32_t tailSamples() const noexcept;

    // For the editor (Gui), on the host's main thread.
    const clap_host_t* host() const noexcept { return hostPointer; }
    const HostExtensions& hostExtensions() const noexcept { return extensions; }
    ClientProcessor& client() noexcept { return *instance; }
    std::unique_ptr<Gui>& gui() noexcept { return window; }
    bool isProcessing() const noexcept { return processing.load (std::memory_order_acquire); }
    // The changes of the plug-in's own that wait: a flush is asked for (while not
    // processing, or while processing but no process call came to take them) and a
    // changed state is reported as such. Main thread, about 30 times a second.
    void passChangesToHost();

    bool isMainThread() const noexcept;
    bool isAudioThread() const noexcept;

private:
    class StateWatch;

    void applyEvents (const clap_input_events_t* in, std::uint32_t upTo, std::uint32_t& next) noexcept;
    void apply (const clap_event_header_t& event) noexcept;
    void sendChanges (const clap_output_events_t* out) noexcept;
    void requestFlush() noexcept;
    void noteChangeToSave();

    clap_plugin_t plugin {};
    const clap_host_t* hostPointer;
    HostExtensions extensions;
    std::unique_ptr<ClientProcessor> instance;
    std::unique_ptr<StateWatch> stateWatch;
    std::unique_ptr<Gui> window;

    std::atomic<bool> active { false }, processing { false };
    std::atomic<double> activeRate { 0.0 }; // the rate of the last activation, 0 before one
    SleepWatch sleep;                       // audio thread
    std::atomic<bool> stateChanged { false }; // for mark_dirty, on the main thread
    bool loading = false;                     // main thread: a state is being restored
    int changesWaited = 0;                    // main thread: passChangesToHost calls that found changes waiting

    JUCE_DECLARE_NON_COPYABLE (Plugin)
};
} // namespace VTX::clap
