// Every seed and every input that ever crashed a fuzzer, replayed as an ordinary
// test: bad host state and broken preset files leave a sound instance behind.
#include "PluginProcessor.h"
#include "../fuzz/StateInput.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
// Files directly inside corpus/<kind> and regressions/<kind>. A folder that is missing adds
// nothing, so the callers must check for an empty list, or their loops would pass without
// replaying a thing.
juce::Array<juce::File> inputs (const char* kind)
{
    const juce::File root (HALCYRA_FUZZ_DIR);
    juce::Array<juce::File> files;
    for (auto* folder : { "corpus", "regressions" })
        files.addArray (root.getChildFile (folder).getChildFile (kind).findChildFiles (juce::File::findFiles, false, "*"));
    // Dot files are not fuzzer inputs.
    files.removeIf ([] (const juce::File& f) { return f.getFileName().startsWithChar ('.'); });
    return files;
}

void expectSoundParameters (WidenerProcessor& p, const juce::File& input)
{
    for (auto* param : p.getParameters())
    {
        // The host's normalised value, so 0..1 is the legal range whatever the parameter's units.
        const float v = param->getValue();
        EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << input.getFileName() << " " << param->getName (100);
    }
}

// Declare it before any processor: the variable is then set before one is built, and the folder is
// removed only after the last is gone.
class TempHome
{
public:
    TempHome()
    {
        dir = VTX::test::makeTempFolder ("halcyra-replay-home");
        setenv ("XDG_CONFIG_HOME", dir.getFullPathName().toRawUTF8(), 1);
    }
    ~TempHome() { dir.deleteRecursively(); }
    juce::File dir;
};
} // namespace

TEST (FuzzRegressions, StateInputs)
{
    TempHome home;
    const auto files = inputs ("state");
    ASSERT_FALSE (files.isEmpty());
    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        WidenerProcessor p;
        const auto block = fuzzinput::stateBlockFor (data.getData(), data.getSize());
        // Refusing the block is as good as loading it; only the parameters left behind count.
        p.setStateInformation (block.getData(), (int) block.getSize());
        expectSoundParameters (p, file);
    }
}

TEST (FuzzRegressions, PresetFileInputs)
{
    TempHome home;
    const auto files = inputs ("preset");
    ASSERT_FALSE (files.isEmpty());
    for (const auto& file : files)
    {
        WidenerProcessor p;
        // Copied as raw bytes, not saved through the manager, so the loader meets the broken
        // content unchanged. Each input replaces the one before under the same name.
        ASSERT_TRUE (file.copyFileTo (p.presetManager.userPresetFile ("Replay")));
        p.presetManager.loadUserPreset ("Replay");
        expectSoundParameters (p, file);
    }
}
