#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include "formats/clap/Clap12.h"

#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace VTX::test::host
{
// The CLAP library under test, set once by main from --clap= or $HALCYRA_CLAP; empty
// when none was given, and the CLAP suites then skip.
juce::File& clapLibrary();

// The library's entry, loaded (dlopen) and initialised once for the process; nullptr
// when it cannot be.
const clap_plugin_entry_t* clapEntry (const juce::File& library);

// The simplest CLAP host, the project's own: it creates the plug-in through the
// library's factory, activates it and runs it on its own buffers, in place, with
// parameter value and modulation events at their samples. It offers the host
// extensions params, state, gui, timer-support, thread-check and preset-load (all of
// them, or none), and records what the plug-in asks of them. Its main thread is the thread that made it; its audio thread
// is whichever thread is inside a call this host makes as audio-thread call.
class ClapHost
{
public:
    explicit ClapHost (const juce::File& library, bool offerExtensions = true);
    ~ClapHost();

    bool ok() const noexcept { return plugin != nullptr; }

    bool activate (double rate = 48000.0, std::uint32_t maxFrames = 4096);
    void deactivate();

    // The plug-in's extensions (nullptr when it offers none of that name).
    template <typename T>
    const T* extension (const char* id) const
    {
        return plugin != nullptr ? static_cast<const T*> (plugin->get_extension (plugin, id)) : nullptr;
    }
    const clap_plugin_params_t* params() const { return extension<clap_plugin_params_t> (CLAP_EXT_PARAMS); }
    const clap_plugin_state_t* state() const { return extension<clap_plugin_state_t> (CLAP_EXT_STATE); }
    const clap_plugin_gui_t* gui() const { return extension<clap_plugin_gui_t> (CLAP_EXT_GUI); }

    // A value, or with `modulation` a modulation amount (CLAP_EVENT_PARAM_MOD), for
    // every note (-1) or one.
    struct ParamEvent
    {
        std::uint32_t time;
        clap_id id;
        double value;
        bool modulation = false;
        std::int32_t noteId = -1;
    };

    // One process call over `n` samples of `buffer` from `start`, in place, with the
    // events (sorted by time) in its input list; its output events are kept in
    // `fromPlugin`, the output's constant mask in `outputConstantMask`. Returns the
    // plug-in's status.
    clap_process_status process (juce::AudioBuffer<float>& buffer, int start, int n,
                                 const std::vector<ParamEvent>& events = {});
    // The same with the input and output channels in these buffers, which may be shared.
    clap_process_status process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                                 const std::vector<ParamEvent>& events = {});
    // The whole buffer in blocks of `blockSize`, the events in the first one; every
    // status must be a success. Returns the last.
    clap_process_status processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize,
                                         const std::vector<ParamEvent>& events = {});
    std::uint64_t outputConstantMask = 0;
    // params.flush with these events, without audio; output events into `fromPlugin`.
    void flush (const std::vector<ParamEvent>& events = {});

    double value (clap_id id) const;

    // The plug-in's state through a stream that takes at most `chunk` bytes a call.
    std::optional<juce::MemoryBlock> saveState (std::size_t chunk = 1 << 20);
    // Loads `data` through a stream that gives at most `chunk` bytes a read, and after
    // `failAfter` bytes a read error (never, by default).
    bool loadState (const juce::MemoryBlock& data, std::size_t chunk = 1 << 20,
                    std::size_t failAfter = std::numeric_limits<std::size_t>::max());

    // The plug-in's preset-load extension (clap.preset-load/2): from_location, and what
    // the plug-in told the host's extension of it.
    bool loadPreset (std::uint32_t kind, const char* location, const char* loadKey);
    struct PresetLoadReport
    {
        bool failed;
        std::uint32_t kind;
        std::optional<std::string> location, loadKey; // none for NULL
        std::int32_t osError;
        std::string message;
    };
    std::vector<PresetLoadReport> presetLoadReports;

    // The host's timers, as its main loop runs them once their period has passed
    // (here: every call), and the plug-in's main-thread callback when it asked.
    void runTimers();
    void runMainThreadCallbacks();

    // An event the plug-in sent.
    struct Event
    {
        std::uint16_t type;
        clap_id id;
        double value;
    };
    std::vector<Event> fromPlugin;

    // What the plug-in asked of the host.
    int flushRequests = 0, callbackRequests = 0, dirtyMarks = 0, valueRescans = 0, otherRescans = 0, processRequests = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    bool refusesResizing = false; // what request_resize answers: false when set
    std::vector<std::pair<clap_id, std::uint32_t>> timers; // id, period
    // Set when a call this host marks as audio-thread call is running on this thread.
    static bool& onAudioThread();

    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_descriptor_t* descriptor = nullptr;

private:
    clap_host_t host {};
    bool extensionsOffered;
    std::thread::id mainThread = std::this_thread::get_id();
    bool active = false;
    bool callbackWanted = false;
    clap_id nextTimer = 1;

    clap_host_params_t hostParams {};
    clap_host_state_t hostState {};
    clap_host_gui_t hostGui {};
    clap_host_timer_support_t hostTimers {};
    clap_host_thread_check_t hostThreadCheck {};
    clap12::clap_host_preset_load_t hostPresetLoad {};

    static ClapHost& self (const clap_host_t* h) { return *static_cast<ClapHost*> (h->host_data); }
    static const void* hostExtension (const clap_host_t* h, const char* id);
};

// While one lives, the thread is the test host's audio thread (thread-check says so),
// as it is inside the host's process calls.
struct ClapAudioThread
{
    ClapAudioThread() : previous (ClapHost::onAudioThread()) { ClapHost::onAudioThread() = true; }
    ~ClapAudioThread() { ClapHost::onAudioThread() = previous; }
    bool previous;
};

// A host's window for the editor: a top-level X window of its own on the display.
struct ClapHostWindow
{
    ClapHostWindow();
    ~ClapHostWindow();
    // The plug-in windows inside it, with their sizes.
    std::vector<juce::Rectangle<int>> children() const;
    unsigned long window = 0;
};
} // namespace VTX::test::host
