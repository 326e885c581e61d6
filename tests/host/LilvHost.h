#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <lilv/lilv.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VTX::test::host
{
// The simplest kind of LV2 host, on lilv as most Linux hosts are: it loads the bundle,
// owns a float for every control port and writes it itself, runs the instance on its
// own buffers, and saves and restores states and presets through lilv, setting the
// ports a state holds as a host does. Nothing of JUCE's hosting takes part.
class LilvHost
{
public:
    // The plug-in in `bundle` (a folder *.lv2), instantiated and activated at `rate`.
    explicit LilvHost (const juce::File& bundle, double rate = 48000.0);
    ~LilvHost();

    bool ok() const noexcept { return instance != nullptr; }

    // Control ports by symbol; the value the host holds (its controls show it).
    void set (const juce::String& symbol, float value);
    float get (const juce::String& symbol) const;
    juce::StringArray controlSymbols() const;
    // Every control port back to its default, as a host does for ports a project
    // holds no value for.
    void setAllToDefaults();

    // Runs the buffer through in blocks of `blockSize`, in place.
    void process (juce::AudioBuffer<float>& buffer, int blockSize);
    // One run with the audio ports connected to these buffers, which may be shared.
    void run (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n);

    // The plug-in's state as a host saves it (lilv's Turtle text of it), and the
    // plug-in's own block inside (its StateString property, decoded).
    std::string saveState();
    juce::MemoryBlock pluginBlock();

    // Restores a state in lilv's text form; the state's port values are set as the
    // host's controls after the restore, as lilv's hosts do, or, without `setPorts`,
    // left as the host holds them (a host that sets its ports itself, as Ardour does
    // before restoring a session's state). Returns false when lilv cannot read the text.
    bool restoreState (const std::string& turtle, bool setPorts = true);

    // The presets the bundle lists, by label, and applying one as a host's menu does.
    std::map<juce::String, juce::String> presets() const; // label -> URI
    bool applyPreset (const juce::String& presetUri);

    // The value of each "PARAM" in a plug-in block, by "id", and its preset name.
    static std::map<juce::String, double> valuesIn (const juce::MemoryBlock& pluginBlock);
    static juce::String presetNameIn (const juce::MemoryBlock& pluginBlock);

private:
    struct Urids;
    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);
    void restore (LilvState* state, bool setPorts = true);

    std::unique_ptr<Urids> urids;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::map<juce::String, uint32_t> controlIndex;
    std::vector<std::vector<float>> audio;
    std::vector<uint32_t> audioIn, audioOut;
};
} // namespace VTX::test::host
