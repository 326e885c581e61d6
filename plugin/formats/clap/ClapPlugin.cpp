#include "ClapPlugin.h"

#include "ClapGui.h"
#include "ClapRemoteControls.h"
#include "PluginProcessor.h"
#include "state/Parameters.h"
#include "state/XmlInput.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace VTX::clap
{
namespace
{
// A state larger than this is no state of the plug-in's (its blocks are a few hundred
// bytes, and the XML inside one may hold at most 64 KiB): reading stops there.
constexpr std::size_t maxStateBytes = 1 << 20;

// CLAP's stepped parameters take the whole-number part of a value.
float plainValueFromHost (Param p, double value) noexcept
{
    if (params::info (p).type != ParameterType::continuous)
        value = std::trunc (value);
    return (float) value;
}

clap_event_header_t header (std::uint32_t size, std::uint16_t type) noexcept
{
    return { size, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
}

// Copies text into a host's buffer of `size` bytes, cut at a character boundary and
// always terminated.
bool copyText (const juce::String& text, char* destination, std::uint32_t size)
{
    if (destination == nullptr || size == 0)
        return false;
    text.copyToUTF8 (destination, size);
    return true;
}
} // namespace

// Tells the plug-in when the preset name in the processor's state changes: a change
// a saved state keeps, though no parameter moves.
class Plugin::StateWatch : private juce::ValueTree::Listener
{
public:
    StateWatch (juce::ValueTree& treeToWatch, std::function<void()> onPresetNameChange)
        : tree (treeToWatch), changed (std::move (onPresetNameChange))
    {
        tree.addListener (this);
    }

    ~StateWatch() override { tree.removeListener (this); }

private:
    void valueTreePropertyChanged (juce::ValueTree& where, const juce::Identifier& property) override
    {
        if (where == tree && property.toString() == PresetManager::presetNameProperty)
            changed();
    }

    juce::ValueTree& tree;
    std::function<void()> changed;
};

Plugin::Plugin (const clap_host_t* host) : hostPointer (host)
{
    plugin.desc = &descriptor();
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin_t* p) { return from (p)->init(); };
    plugin.destroy = [] (const clap_plugin_t* p) { delete from (p); };
    plugin.activate = [] (const clap_plugin_t* p, double rate, std::uint32_t, std::uint32_t maxFrames) {
        return from (p)->activate (rate, maxFrames);
    };
    plugin.deactivate = [] (const clap_plugin_t* p) { from (p)->deactivate(); };
    plugin.start_processing = [] (const clap_plugin_t* p) { return from (p)->startProcessing(); };
    plugin.stop_processing = [] (const clap_plugin_t* p) { from (p)->stopProcessing(); };
    plugin.reset = [] (const clap_plugin_t* p) { from (p)->reset(); };
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* process) { return from (p)->process (process); };
    plugin.get_extension = [] (const clap_plugin_t* p, const char* id) { return from (p)->extension (id); };
    plugin.on_main_thread = [] (const clap_plugin_t* p) { from (p)->onMainThread(); };
}

Plugin::~Plugin()
{
    // The editor, then what watches the state, before the processor they use.
    window.reset();
    if (instance != nullptr)
    {
        instance->parameters().onChange = nullptr;
        instance->processor().edits.onSlotsChanged = nullptr;
    }
    stateWatch.reset();
    instance.reset();
}

Plugin* Plugin::from (const clap_plugin_t* p) noexcept
{
    return static_cast<Plugin*> (p->plugin_data);
}

bool Plugin::init()
{
    if (instance != nullptr)
        return true;

    if (hostPointer->get_extension != nullptr)
    {
        const auto find = [this] (auto*& pointer, const char* id) {
            pointer = static_cast<std::remove_reference_t<decltype (pointer)>> (hostPointer->get_extension (hostPointer, id));
        };
        find (extensions.params, CLAP_EXT_PARAMS);
        find (extensions.state, CLAP_EXT_STATE);
        find (extensions.gui, CLAP_EXT_GUI);
        find (extensions.timers, CLAP_EXT_TIMER_SUPPORT);
        find (extensions.threadCheck, CLAP_EXT_THREAD_CHECK);
        find (extensions.presetLoad, clap12::extPresetLoad);
        if (extensions.presetLoad == nullptr)
            find (extensions.presetLoad, clap12::extPresetLoadCompat);
    }
    if (! isMainThread())
        return false;

    try
    {
        instance = std::make_unique<ClientProcessor>();
    }
    catch (...)
    {
        return false;
    }

    instance->parameters().onChange = [this] (Param p) {
        // A monitoring switch is saved as off, so switching it changes no saved state.
        if (! loading && ! params::savedAsOff (p))
            noteChangeToSave();
        requestFlush();
    };
    stateWatch = std::make_unique<StateWatch> (instance->processor().apvts.state, [this] {
        if (! loading)
            noteChangeToSave();
    });
    // The A/B slots are kept in the state, though no parameter shows them.
    instance->processor().edits.onSlotsChanged = [this] {
        if (! loading)
            noteChangeToSave();
    };
    return true;
}

bool Plugin::isMainThread() const noexcept
{
    const auto* check = extensions.threadCheck;
    return check == nullptr || check->is_main_thread == nullptr || check->is_main_thread (hostPointer);
}

bool Plugin::isAudioThread() const noexcept
{
    const auto* check = extensions.threadCheck;
    return check == nullptr || check->is_audio_thread == nullptr || check->is_audio_thread (hostPointer);
}

//==============================================================================
bool Plugin::activate (double sampleRate, std::uint32_t maxFrames)
{
    if (instance == nullptr || active.load() || ! isMainThread() || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return false;
    instance->prepare (sampleRate, (int) juce::jlimit<std::uint32_t> (1, (std::uint32_t) std::numeric_limits<int>::max(), maxFrames));
    sleep.prepare (sampleRate);
    activeRate.store (sampleRate, std::memory_order_release);
    active.store (true, std::memory_order_release);
    return true;
}

void Plugin::deactivate()
{
    if (! isMainThread())
        return;
    processing.store (false, std::memory_order_release);
    active.store (false, std::memory_order_release);
}

bool Plugin::startProcessing()
{
    if (! active.load (std::memory_order_acquire) || ! isAudioThread())
        return false;
    processing.store (true, std::memory_order_release);
    return true;
}

void Plugin::stopProcessing()
{
    if (isAudioThread())
        processing.store (false, std::memory_order_release);
}

void Plugin::reset()
{
    if (active.load (std::memory_order_acquire) && isAudioThread())
    {
        instance->reset();
        sleep.reset();
    }
}

std::uint32_t Plugin::tailSamples() const noexcept
{
    // Before the first activation the rate the chain assumes then.
    const double rate = activeRate.load (std::memory_order_acquire);
    const double seconds = instance != nullptr ? instance->processor().getTailLengthSeconds() : 0.0;
    return (std::uint32_t) std::ceil (seconds * (rate > 0.0 ? rate : 44100.0));
}

// The block runs in pieces between the host's events: each piece continues the chain
// where the one before ended, as the next block would, and an event's value takes
// effect at its own sample. After silence the answer lets the host stop calling
// (SleepWatch). Nothing here allocates, locks or waits.
clap_process_status Plugin::process (const clap_process_t* p) noexcept
{
    if (p == nullptr || ! active.load (std::memory_order_acquire) || ! isAudioThread())
        return CLAP_PROCESS_ERROR;

    const auto frames = juce::jmin (p->frames_count, (std::uint32_t) std::numeric_limits<int>::max());
    const float* in[2] {};
    float* out[2] {};
    bool inputSilent = true;
    if (p->audio_inputs_count > 0 && p->audio_inputs != nullptr && p->audio_inputs[0].data32 != nullptr)
        for (std::uint32_t ch = 0; ch < 2 && ch < p->audio_inputs[0].channel_count; ++ch)
        {
            in[ch] = p->audio_inputs[0].data32[ch];
            inputSilent = inputSilent && isSilent (in[ch], frames, (p->audio_inputs[0].constant_mask & (1u << ch)) != 0);
        }
    clap_audio_buffer_t* output = nullptr;
    if (p->audio_outputs_count > 0 && p->audio_outputs != nullptr && p->audio_outputs[0].data32 != nullptr)
    {
        output = &p->audio_outputs[0];
        for (std::uint32_t ch = 0; ch < 2 && ch < output->channel_count; ++ch)
            out[ch] = output->data32[ch];
        output->constant_mask = 0;
    }

    if (sleep.wakes (inputSilent))
        instance->restartAfterSilence();
    const auto* events = p->in_events;
    const bool hasEvents = events != nullptr && events->size != nullptr && events->get != nullptr;
    const auto at = [] (auto* channel, std::uint32_t offset) { return channel != nullptr ? channel + offset : nullptr; };
    std::uint32_t next = 0; // the host's next event
    for (std::uint32_t done = 0;;)
    {
        // The events up to this sample take effect here, then the audio runs up to the
        // next event's sample.
        applyEvents (events, done, next);
        if (done >= frames)
            break;
        std::uint32_t until = frames;
        if (hasEvents && next < events->size (events))
            if (const auto* event = events->get (events, next))
                until = juce::jlimit (done + 1, frames, event->time);
        instance->process (at (in[0], done), at (in[1], done), at (out[0], done), at (out[1], done), (int) (until - done));
        done = until;
    }
    // Events past the block's end (a host's slip) are taken at its end.
    applyEvents (events, std::numeric_limits<std::uint32_t>::max(), next);

    sendChanges (p->out_events);

    const bool outputSilent = isSilent (out[0], frames, false) && isSilent (out[1], frames, false);
    if (outputSilent && output != nullptr)
        output->constant_mask = output->channel_count >= 2 ? 3 : 1; // all zeros: constant
    if (sleep.sleepsAfter (inputSilent && outputSilent && instance->isAtRest(), frames))
        return CLAP_PROCESS_SLEEP;
    return CLAP_PROCESS_CONTINUE;
}

void Plugin::applyEvents (const clap_input_events_t* in, std::uint32_t upTo, std::uint32_t& next) noexcept
{
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return;
    for (const auto count = in->size (in); next < count; ++next)
    {
        const auto* event = in->get (in, next);
        if (event != nullptr && event->time > upTo)
            return;
        if (event != nullptr)
            apply (*event);
    }
}

void Plugin::apply (const clap_event_header_t& event) noexcept
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;
    if (event.type == CLAP_EVENT_PARAM_VALUE && event.size >= sizeof (clap_event_param_value_t))
    {
        const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
        if (const auto p = params::findClapId (change.param_id))
            instance->parameters().setFromHost (*p, plainValueFromHost (*p, change.value));
    }
    else if ((event.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event.type == CLAP_EVENT_PARAM_GESTURE_END)
             && event.size >= sizeof (clap_event_param_gesture_t))
    {
        const auto& gesture = reinterpret_cast<const clap_event_param_gesture_t&> (event);
        if (const auto p = params::findClapId (gesture.param_id))
            instance->parameters().setHostGesture (*p, event.type == CLAP_EVENT_PARAM_GESTURE_BEGIN);
    }
    else if (event.type == CLAP_EVENT_PARAM_MOD && event.size >= sizeof (clap_event_param_mod_t))
    {
        // The plug-in has no voices: modulation of one note, key, channel or port (which
        // no flag offers) addresses nothing of it.
        const auto& mod = reinterpret_cast<const clap_event_param_mod_t&> (event);
        if (mod.note_id != -1 || mod.port_index != -1 || mod.channel != -1 || mod.key != -1)
            return;
        if (const auto p = params::findClapId (mod.param_id))
            instance->parameters().setModulationFromHost (*p, mod.amount);
    }
}

void Plugin::sendChanges (const clap_output_events_t* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;
    using Kind = HostParameters::Change::Kind;
    instance->parameters().takeChanges ([out] (const HostParameters::Change& change) {
        const auto id = params::info (change.param).clapId;
        if (change.kind == Kind::value)
        {
            const clap_event_param_value_t event { header (sizeof (clap_event_param_value_t), CLAP_EVENT_PARAM_VALUE),
                                                   id, nullptr, -1, -1, -1, -1, (double) change.value };
            out->try_push (out, &event.header);
            return;
        }
        const auto type = change.kind == Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
        const clap_event_param_gesture_t event { header (sizeof (clap_event_param_gesture_t), type), id };
        out->try_push (out, &event.header);
    });
}

// While active on the audio thread (between blocks), otherwise on the main thread.
void Plugin::flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    if (instance == nullptr || ! (active.load (std::memory_order_acquire) ? isAudioThread() : isMainThread()))
        return;
    std::uint32_t next = 0;
    applyEvents (in, std::numeric_limits<std::uint32_t>::max(), next);
    sendChanges (out);
}

void Plugin::requestFlush() noexcept
{
    if (const auto* params = extensions.params; params != nullptr && params->request_flush != nullptr)
        params->request_flush (hostPointer);
}

void Plugin::noteChangeToSave()
{
    // mark_dirty is for the main thread: on_main_thread (or the editor's timer) hands
    // it on.
    if (! stateChanged.exchange (true) && hostPointer->request_callback != nullptr)
        hostPointer->request_callback (hostPointer);
}

void Plugin::passChangesToHost()
{
    if (instance == nullptr)
        return;
    // Changes reach the host through process, else through a flush the plug-in asks
    // for. A host may keep a processing plug-in waiting for its next process call (a
    // transport at rest): changes still there two calls later ask for a flush and for
    // a process call all the same.
    if (! instance->parameters().hasChanges())
        changesWaited = 0;
    else if (! isProcessing())
        requestFlush();
    else if (++changesWaited >= 2)
    {
        changesWaited = 0;
        requestFlush();
        if (hostPointer->request_process != nullptr)
            hostPointer->request_process (hostPointer);
    }
    if (stateChanged.exchange (false))
        if (const auto* state = extensions.state; state != nullptr && state->mark_dirty != nullptr)
            state->mark_dirty (hostPointer);
}

void Plugin::onMainThread()
{
    if (isMainThread())
        passChangesToHost();
}

//==============================================================================
bool Plugin::parameterInfo (std::uint32_t index, clap_param_info_t* info) const
{
    if (info == nullptr || index >= numParams)
        return false;
    const auto& row = params::all()[index];
    *info = {};
    info->id = row.clapId;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (row.type != ParameterType::continuous)
        info->flags |= CLAP_PARAM_IS_STEPPED;
    // A choice is an enumeration, each position shown by its text.
    if (row.type == ParameterType::choice)
        info->flags |= clap12::paramIsEnum;
    if (row.isModulatable)
        info->flags |= CLAP_PARAM_IS_MODULATABLE;
    if (row.kind == ParameterKind::bypass)
        info->flags |= CLAP_PARAM_IS_BYPASS;
    info->cookie = nullptr;
    copyText (row.name, info->name, sizeof (info->name));
    info->min_value = row.minimum;
    info->max_value = row.maximum;
    info->default_value = row.defaultValue;
    return true;
}

bool Plugin::parameterValue (clap_id id, double* value) const
{
    const auto p = params::findClapId (id);
    if (! p || value == nullptr || instance == nullptr)
        return false;
    *value = instance->parameters().value (*p);
    return true;
}

// CLAP shows one text per value, with no unit beside it: the parameter's text with its
// unit ("0.0 dB").
bool Plugin::valueToText (clap_id id, double value, char* display, std::uint32_t size) const
{
    const auto p = params::findClapId (id);
    if (! p)
        return false;
    return copyText (params::valueToTextWithUnit (*p, plainValueFromHost (*p, value)), display, size);
}

bool Plugin::textToValue (clap_id id, const char* display, double* value) const
{
    const auto p = params::findClapId (id);
    if (! p || display == nullptr || value == nullptr)
        return false;
    const auto text = juce::String::fromUTF8 (display);
    if (! params::readsAsValue (*p, text))
        return false; // "wide" is no Width, and certainly not Width 0
    *value = params::textToValue (*p, text);
    return true;
}

//==============================================================================
bool Plugin::save (const clap_ostream_t* stream)
{
    if (instance == nullptr || stream == nullptr || stream->write == nullptr || ! isMainThread())
        return false;
    const auto block = instance->saveState();
    const auto* data = static_cast<const char*> (block.getData());
    // A stream may take fewer bytes than offered: the rest goes in the next call.
    for (std::uint64_t left = block.getSize(); left > 0;)
    {
        const auto written = stream->write (stream, data, left);
        if (written <= 0 || (std::uint64_t) written > left)
            return false;
        data += written;
        left -= (std::uint64_t) written;
    }
    return block.getSize() > 0;
}

bool Plugin::load (const clap_istream_t* stream)
{
    if (instance == nullptr || stream == nullptr || stream->read == nullptr || ! isMainThread())
        return false;

    // The whole stream first, however few bytes each read gives; a read error or a
    // stream longer than any state restores nothing.
    juce::MemoryBlock block;
    char chunk[4096];
    for (;;)
    {
        const auto n = stream->read (stream, chunk, sizeof (chunk));
        if (n == 0)
            break;
        if (n < 0 || (std::uint64_t) n > sizeof (chunk) || block.getSize() + (std::size_t) n > maxStateBytes)
            return false;
        block.append (chunk, (std::size_t) n);
    }

    bool restored = false;
    {
        // What the restore changes is what the host has just loaded, not a change to
        // save, and its values are the project's, not changes of the plug-in's own to
        // send back as events (the host reads them again: rescan). They are marked so
        // where they are made, before any process call could pass them on.
        const juce::ScopedValueSetter<bool> restoring (loading, true);
        const HostParameters::ScopedRestore fromTheHost (instance->parameters());
        restored = instance->restoreState (block.getData(), block.getSize());
    }
    if (restored)
        if (const auto* params = extensions.params; params != nullptr && params->rescan != nullptr)
            params->rescan (hostPointer, CLAP_PARAM_RESCAN_VALUES);
    return restored;
}

bool Plugin::loadPreset (std::uint32_t kind, const char* location, const char* loadKey)
{
    if (instance == nullptr || ! isMainThread())
        return false;

    auto& presets = instance->processor().presetManager;
    juce::String failure;
    int osError = 0;
    {
        // What a preset the host applies changes is the host's doing, as a state is:
        // no change of the plug-in's own to send back or to mark the project with.
        const juce::ScopedValueSetter<bool> restoring (loading, true);
        const HostParameters::ScopedRestore fromTheHost (instance->parameters());
        if (kind == clap12::locationPlugin)
        {
            const auto index = loadKey != nullptr ? presets.factoryPresetNames().indexOf (juce::String::fromUTF8 (loadKey)) : -1;
            if (index >= 0)
                presets.applyFactoryPreset (index);
            else
                failure = loadKey == nullptr ? juce::String ("No load key: a factory preset is loaded by its name")
                                             : "No factory preset is named \"" + juce::String::fromUTF8 (loadKey) + "\"";
        }
        else if (kind == clap12::locationFile)
        {
            const auto bytes = location != nullptr ? std::strlen (location) : 0;
            if (bytes == 0 || location[0] != '/' || ! isWellFormedUtf8 (location, bytes))
                failure = "Not the absolute path of a preset file";
            else if (const juce::File file (juce::String::fromUTF8 (location, (int) bytes)); PresetManager::listedNameOf (file).isEmpty())
                failure = file.getFileName() + " is not a Halcyra preset: a preset's file name is its name, then .hlcp";
            else if (! file.exists())
            {
                osError = ENOENT;
                failure = "The preset file " + file.getFullPathName() + " does not exist";
            }
            else if (! presets.loadUserPresetFile (file))
                failure = "The preset file " + file.getFullPathName() + " cannot be read (not a file of well-formed XML of at most "
                          + juce::String ((int) (maxXmlDocumentBytes / 1024)) + " KiB)";
        }
        else
        {
            failure = "Unknown preset location kind " + juce::String (kind);
        }
    }

    const auto* hostPresets = extensions.presetLoad;
    if (failure.isNotEmpty())
    {
        if (hostPresets != nullptr && hostPresets->on_error != nullptr)
            hostPresets->on_error (hostPointer, kind, location, loadKey, osError, failure.toRawUTF8());
        return false;
    }
    if (const auto* params = extensions.params; params != nullptr && params->rescan != nullptr)
        params->rescan (hostPointer, CLAP_PARAM_RESCAN_VALUES);
    // The plug-in is the factory presets' container, so only they have a load key.
    if (hostPresets != nullptr && hostPresets->loaded != nullptr)
        hostPresets->loaded (hostPointer, kind, location, kind == clap12::locationPlugin ? loadKey : nullptr);
    return true;
}

//==============================================================================
namespace
{
const clap_plugin_params_t paramsExtension {
    [] (const clap_plugin_t*) -> std::uint32_t { return numParams; },
    [] (const clap_plugin_t* p, std::uint32_t index, clap_param_info_t* info) { return Plugin::from (p)->parameterInfo (index, info); },
    [] (const clap_plugin_t* p, clap_id id, double* value) { return Plugin::from (p)->parameterValue (id, value); },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, std::uint32_t size) {
        return Plugin::from (p)->valueToText (id, value, display, size);
    },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value) {
        return Plugin::from (p)->textToValue (id, display, value);
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) { Plugin::from (p)->flush (in, out); },
};

const clap_plugin_state_t stateExtension {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return Plugin::from (p)->save (stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return Plugin::from (p)->load (stream); },
};

// One stereo main input and one stereo main output, port 0 each, processed in place.
const clap_plugin_audio_ports_t audioPortsExtension {
    [] (const clap_plugin_t*, bool) -> std::uint32_t { return 1; },
    [] (const clap_plugin_t*, std::uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        if (index != 0 || info == nullptr)
            return false;
        *info = {};
        info->id = 0;
        copyText (isInput ? "Input" : "Output", info->name, sizeof (info->name));
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        info->in_place_pair = 0;
        return true;
    },
};

const clap_plugin_latency_t latencyExtension { [] (const clap_plugin_t*) -> std::uint32_t { return 0; } };

const clap12::clap_plugin_tail_t tailExtension { [] (const clap_plugin_t* p) { return Plugin::from (p)->tailSamples(); } };

const clap12::clap_plugin_preset_load_t presetLoadExtension {
    [] (const clap_plugin_t* p, std::uint32_t kind, const char* location, const char* loadKey) {
        return Plugin::from (p)->loadPreset (kind, location, loadKey);
    },
};

// No note ports: the plug-in takes no MIDI.
const clap_plugin_note_ports_t notePortsExtension {
    [] (const clap_plugin_t*, bool) -> std::uint32_t { return 0; },
    [] (const clap_plugin_t*, std::uint32_t, bool, clap_note_port_info_t*) { return false; },
};
} // namespace

const void* Plugin::extension (const char* id) const
{
    if (id == nullptr)
        return nullptr;
    const std::pair<const char*, const void*> offered[] {
        { CLAP_EXT_PARAMS, &paramsExtension },
        { CLAP_EXT_STATE, &stateExtension },
        { CLAP_EXT_AUDIO_PORTS, &audioPortsExtension },
        { CLAP_EXT_LATENCY, &latencyExtension },
        { CLAP_EXT_NOTE_PORTS, &notePortsExtension },
        { CLAP_EXT_GUI, &Gui::extension },
        { CLAP_EXT_TIMER_SUPPORT, &Gui::timerExtension },
        { clap12::extTail, &tailExtension },
        { clap12::extPresetLoad, &presetLoadExtension },
        { clap12::extPresetLoadCompat, &presetLoadExtension },
        { clap12::extRemoteControls, &remoteControlsExtension },
        { clap12::extRemoteControlsCompat, &remoteControlsExtension },
    };
    for (const auto& [name, pointer] : offered)
        if (std::strcmp (id, name) == 0)
            return pointer;
    return nullptr;
}
} // namespace VTX::clap
