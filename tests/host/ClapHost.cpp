/*
 * Acts as a CLAP host inside tests: it opens a plug-in library, creates the library's first
 * plug-in and drives it through activation, processing, parameter flushes, state, presets and
 * timers. The plug-in calls back through C function tables whose lambdas find their ClapHost again
 * from the host pointer and count or record the request there, so a test can inspect it
 * afterwards. Parameter events go in through InputEvents, and what the plug-in emits is copied by
 * OutputEvents into fromPlugin. Processing needs a successful activate first. A separate X11
 * window class serves as a parent and reports the geometry of its child windows.
 */
#include "ClapHost.h"
#include "HostWindow.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <map>

namespace VTX::test::host
{
// Returns a mutable reference to one process-wide value, which stays an empty File until a caller
// assigns it.
juce::File& clapLibrary()
{
    static juce::File library;
    return library;
}

// Failures are cached as null too, so a second call with the same path neither retries nor reports
// again. The handle from dlopen is never closed, which keeps the returned entry pointer valid.
const clap_plugin_entry_t* clapEntry (const juce::File& library)
{
    // One library per path, initialised once and kept for the process, as hosts do.
    static std::map<juce::String, const clap_plugin_entry_t*> loaded;
    const auto path = library.getFullPathName();
    if (const auto it = loaded.find (path); it != loaded.end())
        return it->second;
    const clap_plugin_entry_t* entry = nullptr;
    if (void* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL))
    {
        entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
        // Short-circuiting matters here: init runs only once the version is known to be
        // compatible. An entry that fails either test is dropped, so callers have just null to
        // check.
        if (entry != nullptr && (! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.toRawUTF8())))
            entry = nullptr;
    }
    else
    {
        ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
    }
    loaded[path] = entry;
    return entry;
}

// The flag is thread_local, so it describes the role of the calling thread at this moment rather
// than a fixed thread. It is what the plug-in gets back when it asks is_audio_thread.
bool& ClapHost::onAudioThread()
{
    static thread_local bool inside = false;
    return inside;
}

namespace
{
// Marks the calls this host makes as its audio thread's.
using AudioCall = ClapAudioThread;

// Presents a vector of ParamEvent as a CLAP input list. The list's ctx holds this object's address
// and order holds addresses inside the two vectors, so an instance must stay where it was built
// until the plug-in call returns.
struct InputEvents
{
    // Value and modulation events in the host's order; both kinds share the layout up
    // to the double that ends them.
    std::vector<clap_event_param_value_t> values;
    std::vector<clap_event_param_mod_t> mods;
    std::vector<const clap_event_header_t*> order;
    clap_input_events_t list { this,
                               [] (const clap_input_events_t* l) { return (std::uint32_t) static_cast<InputEvents*> (l->ctx)->order.size(); },
                               [] (const clap_input_events_t* l, std::uint32_t i) -> const clap_event_header_t* {
                                   auto& e = static_cast<InputEvents*> (l->ctx)->order;
                                   // An index past the end yields null instead of reading outside
                                   // the vector.
                                   return i < e.size() ? e[i] : nullptr;
                               } };

    explicit InputEvents (const std::vector<ClapHost::ParamEvent>& from)
    {
        // Both vectors reserve the full count because order keeps pointers to their elements, and
        // a reallocation would leave those dangling. With two value events and one modulation,
        // each reserves three and neither ever grows.
        values.reserve (from.size());
        mods.reserve (from.size());
        // Events keep the caller's sequence and are not sorted, while CLAP expects ascending
        // times, so the caller must pass them in time order.
        for (const auto& e : from)
        {
            if (e.modulation)
            {
                auto& event = mods.emplace_back();
                event.header = { sizeof (event), e.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0 };
                event.param_id = e.id;
                event.note_id = e.noteId;
                // In CLAP, -1 is the wildcard, so the event is not narrowed to a port, channel or
                // key. Only note_id can restrict it to one voice.
                event.port_index = event.channel = event.key = -1;
                event.amount = e.value;
                order.push_back (&event.header);
                continue;
            }
            auto& event = values.emplace_back();
            event.header = { sizeof (event), e.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = e.id;
            event.note_id = e.noteId;
            event.port_index = event.channel = event.key = -1;
            event.value = e.value;
            order.push_back (&event.header);
        }
    }
};

// Keeps a null pointer distinct from an empty string, and avoids building a std::string from null,
// which is undefined.
std::optional<std::string> textOrNone (const char* text)
{
    return text != nullptr ? std::optional<std::string> (text) : std::nullopt;
}

// Appends to the referenced vector and never clears it, so events from successive process and
// flush calls accumulate. Fields are copied out during the push because the plug-in's event need
// not outlive that call.
struct OutputEvents
{
    std::vector<ClapHost::Event>& into;
    clap_output_events_t list { this, [] (const clap_output_events_t* l, const clap_event_header_t* e) {
                                   auto& self = *static_cast<OutputEvents*> (l->ctx);
                                   // Events from another space are refused, since their type
                                   // numbers mean nothing in the core space.
                                   if (e->space_id != CLAP_CORE_EVENT_SPACE_ID)
                                       return false;
                                   if (e->type == CLAP_EVENT_PARAM_VALUE)
                                   {
                                       const auto& v = *reinterpret_cast<const clap_event_param_value_t*> (e);
                                       self.into.push_back ({ e->type, v.param_id, v.value });
                                   }
                                   else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
                                   {
                                       const auto& g = *reinterpret_cast<const clap_event_param_gesture_t*> (e);
                                       self.into.push_back ({ e->type, g.param_id, 0.0 });
                                   }
                                   // Core events of other types, such as notes, are accepted but
                                   // leave no record.
                                   return true;
                               } };
};
} // namespace

// The callback tables are filled before the plug-in is created, because it may call the host from
// init. Every failure on the way leaves plugin null, which activate and the destructor check.
ClapHost::ClapHost (const juce::File& library, bool offerExtensions) : extensionsOffered (offerExtensions)
{
    host.clap_version = CLAP_VERSION;
    // The callbacks are lambdas without captures, as C function pointers require, so this pointer
    // is their way back to the object. The host must therefore not move while the plug-in lives.
    host.host_data = this;
    host.name = "halcyra_host";
    host.vendor = "Veltrax";
    host.url = "https://www.veltrax.example";
    host.version = "1";
    host.get_extension = hostExtension;
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t* h) { ++self (h).processRequests; };
    host.request_callback = [] (const clap_host_t* h) {
        ++self (h).callbackRequests;
        // Only noted here; runMainThreadCallbacks makes the actual call later, so on_main_thread
        // never runs inside the plug-in's own request.
        self (h).callbackWanted = true;
    };

    hostParams.rescan = [] (const clap_host_t* h, clap_param_rescan_flags flags) {
        // One call raises exactly one counter. A rescan with both the values and text flags counts
        // as a value rescan; text alone counts among the others.
        ++((flags & CLAP_PARAM_RESCAN_VALUES) != 0 ? self (h).valueRescans : self (h).otherRescans);
    };
    hostParams.clear = [] (const clap_host_t*, clap_id, clap_param_clear_flags) {};
    hostParams.request_flush = [] (const clap_host_t* h) { ++self (h).flushRequests; };
    hostState.mark_dirty = [] (const clap_host_t* h) { ++self (h).dirtyMarks; };
    hostGui.resize_hints_changed = [] (const clap_host_t*) {};
    hostGui.request_resize = [] (const clap_host_t* h, std::uint32_t w, std::uint32_t hgt) {
        // The size is recorded even when the request is about to be refused.
        self (h).resizeRequests.emplace_back (w, hgt);
        return ! self (h).refusesResizing;
    };
    hostGui.request_show = [] (const clap_host_t*) { return false; };
    hostGui.request_hide = [] (const clap_host_t*) { return false; };
    hostGui.closed = [] (const clap_host_t*, bool) {};
    hostTimers.register_timer = [] (const clap_host_t* h, std::uint32_t period, clap_id* id) {
        // Ids only count upwards, so an unregistered timer's id is not handed out again.
        auto& owner = self (h);
        *id = owner.nextTimer++;
        owner.timers.emplace_back (*id, period);
        return true;
    };
    hostTimers.unregister_timer = [] (const clap_host_t* h, clap_id id) {
        auto& t = self (h).timers;
        const auto it = std::find_if (t.begin(), t.end(), [id] (auto& entry) { return entry.first == id; });
        if (it == t.end())
            return false;
        t.erase (it);
        return true;
    };
    hostThreadCheck.is_main_thread = [] (const clap_host_t* h) { return std::this_thread::get_id() == self (h).mainThread; };
    hostThreadCheck.is_audio_thread = [] (const clap_host_t*) { return onAudioThread(); };
    hostPresetLoad.on_error = [] (const clap_host_t* h, std::uint32_t kind, const char* location, const char* key, std::int32_t osError,
                                  const char* message) {
        // The leading true marks an error and false a successful load, so both outcomes share one
        // list in the order they arrived.
        self (h).presetLoadReports.push_back ({ true, kind, textOrNone (location), textOrNone (key), osError, message != nullptr ? message : "" });
    };
    hostPresetLoad.loaded = [] (const clap_host_t* h, std::uint32_t kind, const char* location, const char* key) {
        self (h).presetLoadReports.push_back ({ false, kind, textOrNone (location), textOrNone (key), 0, {} });
    };

    const auto* entry = clapEntry (library);
    if (entry == nullptr)
        return;
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr || factory->get_plugin_count (factory) < 1)
        return;
    descriptor = factory->get_plugin_descriptor (factory, 0);
    if (descriptor == nullptr)
        return;
    plugin = factory->create_plugin (factory, &host, descriptor->id);
    // CLAP requires a plug-in whose init failed to be destroyed without further use. Clearing the
    // pointer keeps the destructor from destroying it twice.
    if (plugin != nullptr && ! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

// CLAP allows destroy only on a deactivated plug-in, hence the order; deactivate does nothing if
// it was not active.
ClapHost::~ClapHost()
{
    if (plugin == nullptr)
        return;
    deactivate();
    plugin->destroy (plugin);
}

// The returned pointers refer to members of this host, so they stay valid as long as it does. With
// extensionsOffered false every query gets null, which imitates a bare host.
const void* ClapHost::hostExtension (const clap_host_t* h, const char* id)
{
    auto& owner = self (h);
    if (! owner.extensionsOffered)
        return nullptr;
    const std::pair<const char*, const void*> offered[] {
        { CLAP_EXT_PARAMS, &owner.hostParams },      { CLAP_EXT_STATE, &owner.hostState },
        { CLAP_EXT_GUI, &owner.hostGui },            { CLAP_EXT_TIMER_SUPPORT, &owner.hostTimers },
        { CLAP_EXT_THREAD_CHECK, &owner.hostThreadCheck }, { clap12::extPresetLoad, &owner.hostPresetLoad },
    };
    for (const auto& [name, pointer] : offered)
        if (std::strcmp (id, name) == 0)
            return pointer;
    return nullptr;
}

bool ClapHost::activate (double rate, std::uint32_t maxFrames)
{
    if (plugin == nullptr || active)
        return false;
    if (! plugin->activate (plugin, rate, 1, maxFrames))
        return false;
    active = true;
    // CLAP wants activate on the main thread but start_processing on the audio thread, so the
    // marker begins only after activate has returned.
    const AudioCall audio;
    return plugin->start_processing (plugin);
}

void ClapHost::deactivate()
{
    if (! active)
        return;
    {
        // The inner scope ends the audio marker before plugin->deactivate, which belongs to the
        // main thread.
        const AudioCall audio;
        plugin->stop_processing (plugin);
    }
    plugin->deactivate (plugin);
    active = false;
}

// Processes in place: the same channel pointers serve as input and output.
clap_process_status ClapHost::process (juce::AudioBuffer<float>& buffer, int start, int n, const std::vector<ParamEvent>& events)
{
    float* left = buffer.getWritePointer (0, start);
    // A mono buffer gives jmin (1, 0) = 0, so left and right are then the same channel; with two
    // channels it gives 1.
    float* right = buffer.getWritePointer (juce::jmin (1, buffer.getNumChannels() - 1), start);
    return process (left, right, left, right, n, events);
}

clap_process_status ClapHost::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                                       const std::vector<ParamEvent>& events)
{
    // CLAP hands inputs as writable channel pointers too; the plug-in only reads them.
    float* inputs[2] { const_cast<float*> (inLeft), const_cast<float*> (inRight) };
    float* outputs[2] { outLeft, outRight };
    clap_audio_buffer_t in { inputs, nullptr, 2, 0, 0 };
    clap_audio_buffer_t out { outputs, nullptr, 2, 0, 0 };
    InputEvents inEvents (events);
    OutputEvents outEvents { fromPlugin };
    clap_process_t p {};
    // CLAP reads -1 as no steady time available. The transport stays null from the zero
    // initialisation, which means a free-running host.
    p.steady_time = -1;
    p.frames_count = (std::uint32_t) n;
    p.audio_inputs = &in;
    p.audio_outputs = &out;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = &inEvents.list;
    p.out_events = &outEvents.list;
    const AudioCall audio;
    const auto status = plugin->process (plugin, &p);
    // The plug-in may set this mask during the call to mark constant channels, so it is read only
    // afterwards.
    outputConstantMask = out.constant_mask;
    return status;
}

// Returns the last block's status, or CONTINUE for an empty buffer, where the plug-in is not
// called. blockSize must be positive for the loop to advance.
clap_process_status ClapHost::processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize, const std::vector<ParamEvent>& events)
{
    clap_process_status status = CLAP_PROCESS_CONTINUE;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The final block takes what remains: 1000 samples at 512 run as 512 and 488. All events
        // go with the first block, so their times must fall inside it.
        status = process (buffer, start, juce::jmin (blockSize, buffer.getNumSamples() - start),
                          start == 0 ? events : std::vector<ParamEvent>());
        EXPECT_TRUE (status == CLAP_PROCESS_CONTINUE || status == CLAP_PROCESS_SLEEP) << status;
    }
    return status;
}

// EXPECT_NE records a failure but does not stop, so the null check is repeated before the call.
// Details reach presetLoadReports through the host's callbacks.
bool ClapHost::loadPreset (std::uint32_t kind, const char* location, const char* loadKey)
{
    const auto* presets = extension<clap12::clap_plugin_preset_load_t> (clap12::extPresetLoad);
    EXPECT_NE (presets, nullptr);
    return presets != nullptr && presets->from_location (plugin, kind, location, loadKey);
}

void ClapHost::flush (const std::vector<ParamEvent>& events)
{
    InputEvents inEvents (events);
    OutputEvents outEvents { fromPlugin };
    // CLAP puts flush on the audio thread while active and on the main thread otherwise. The
    // optional holds the marker only in the first case, until the function ends.
    std::optional<AudioCall> audio;
    if (active)
        audio.emplace();
    params()->flush (plugin, &inEvents.list, &outEvents.list);
}

double ClapHost::value (clap_id id) const
{
    // Starting from NaN keeps a failed read from passing as a plausible value.
    double v = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (params()->get_value (plugin, id, &v)) << id;
    return v;
}

// Takes at most chunk bytes per write, which makes the plug-in cope with partial writes: 8 bytes
// at a chunk of 3 arrive as 3, 3 and 2. A failed save gives nullopt rather than partial data.
std::optional<juce::MemoryBlock> ClapHost::saveState (std::size_t chunk)
{
    struct Sink
    {
        juce::MemoryBlock data;
        std::size_t chunk;
    } sink { {}, chunk };
    clap_ostream_t stream { &sink, [] (const clap_ostream_t* s, const void* buffer, std::uint64_t size) -> std::int64_t {
                               auto& into = *static_cast<Sink*> (s->ctx);
                               const auto n = (std::size_t) juce::jmin<std::uint64_t> (size, into.chunk);
                               into.data.append (buffer, n);
                               return (std::int64_t) n;
                           } };
    if (! state()->save (plugin, &stream))
        return std::nullopt;
    return sink.data;
}

// Serves the data in short reads and can break off with an error. For 10 bytes, a chunk of 4 and
// failAfter 6, the reads give 4, then 2, then -1.
bool ClapHost::loadState (const juce::MemoryBlock& data, std::size_t chunk, std::size_t failAfter)
{
    struct Source
    {
        const juce::MemoryBlock& data;
        std::size_t chunk, failAfter, position = 0;
    } source { data, chunk, failAfter };
    clap_istream_t stream { &source, [] (const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
                               auto& from = *static_cast<Source*> (s->ctx);
                               // Testing this first also keeps the unsigned subtraction of
                               // position from failAfter below from wrapping. If failAfter lies
                               // beyond the data, the end is reported as 0 bytes instead.
                               if (from.position >= from.failAfter)
                                   return -1;
                               const auto n = (std::size_t) juce::jmin<std::uint64_t> (size, from.chunk, from.data.getSize() - from.position,
                                                                                         from.failAfter - from.position);
                               if (n > 0)
                                   std::memcpy (buffer, static_cast<const char*> (from.data.getData()) + from.position, n);
                               from.position += n;
                               return (std::int64_t) n;
                           } };
    return state()->load (plugin, &stream);
}

void ClapHost::runTimers()
{
    const auto* support = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    // Calls each registered timer once, whatever its period. The loop runs over a copy because
    // on_timer may register or unregister timers, which would invalidate iterators into the live
    // vector.
    for (const auto& [id, period] : std::vector<std::pair<clap_id, std::uint32_t>> (timers))
        support->on_timer (plugin, id);
    runMainThreadCallbacks();
}

void ClapHost::runMainThreadCallbacks()
{
    // The flag is cleared before the call, so a callback requested from within on_main_thread
    // survives for the next run.
    if (std::exchange (callbackWanted, false))
        plugin->on_main_thread (plugin);
}

ClapHostWindow::ClapHostWindow()
{
    static WindowManagerAtoms atoms;
    if (atoms.display == nullptr)
        return;
    window = XCreateSimpleWindow (atoms.display, DefaultRootWindow (atoms.display), 0, 0, 2000, 1200, 0, 0, 0);
    XMapWindow (atoms.display, window);
    // Waits until the server has handled the requests, so the window exists there before its id is
    // used over another connection.
    XSync (atoms.display, False);
}

ClapHostWindow::~ClapHostWindow()
{
    static WindowManagerAtoms atoms;
    if (window != 0)
    {
        XDestroyWindow (atoms.display, window);
        XSync (atoms.display, False);
    }
}

// Lists direct children only, with positions relative to this window. Without a window, or when
// the query fails, the result is empty.
std::vector<juce::Rectangle<int>> ClapHostWindow::children() const
{
    static WindowManagerAtoms atoms;
    std::vector<juce::Rectangle<int>> found;
    XSync (atoms.display, False);
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int count = 0;
    if (window == 0 || XQueryTree (atoms.display, window, &root, &parent, &list, &count) == 0)
        return found;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (atoms.display, list[i], &attributes) != 0)
            found.push_back ({ attributes.x, attributes.y, attributes.width, attributes.height });
    }
    // Xlib allocated the list, so it must be released with XFree.
    XFree (list);
    return found;
}
} // namespace VTX::test::host
