// The bytes a user's projects and preset files hold, pinned: a host state block and a
// preset file for the same settings must come out byte for byte as the committed
// fixtures, which an older build of the plug-in wrote. Set HALCYRA_WRITE_FIXTURES=1 to
// write them again (only when the formats are meant to change).
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace VTX;
using namespace VTX::test;

namespace
{
struct Setting { const char* id; float value; };
struct Case { const char* name; std::vector<Setting> settings; const char* presetName; };

const Case cases[] = {
    { "fresh", {}, nullptr },
    { "shaped", { { "monoFreq", 163.5f }, { "slope", 2.0f }, { "width", 1.37f }, { "air", 0.42f }, { "output", -4.3f },
                  { "bypass", 1.0f }, { "monoCheck", 1.0f }, { "delta", 1.0f } }, "Lead Big" },
    { "extremes", { { "monoFreq", 20.0f }, { "slope", 0.0f }, { "width", 2.0f }, { "air", 1.0f }, { "output", 12.0f } }, "" },
};

juce::File fixture (const juce::String& name)
{
    return juce::File (HALCYRA_FIXTURE_DIR).getChildFile (name);
}

void checkOrWrite (const juce::MemoryBlock& bytes, const juce::String& name)
{
    const auto file = fixture (name);
    if (std::getenv ("HALCYRA_WRITE_FIXTURES") != nullptr)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
        return;
    }
    juce::MemoryBlock expected;
    ASSERT_TRUE (file.loadFileAsData (expected)) << "missing fixture " << file.getFullPathName();
    EXPECT_TRUE (bytes == expected) << name << " differs from its fixture";
}

void apply (WidenerProcessor& p, const Case& c)
{
    for (const auto& s : c.settings)
        set (p, s.id, s.value);
    if (c.presetName != nullptr)
        p.apvts.state.setProperty ("presetName", c.presetName, nullptr);
}
} // namespace

TEST (Formats, HostStateBlocksAreByteForByteTheFixtures)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WidenerProcessor p;
        apply (p, c);
        juce::MemoryBlock block;
        p.getStateInformation (block);
        checkOrWrite (block, juce::String ("state-") + c.name + ".bin");
    }
}

TEST (Formats, PresetFilesAreByteForByteTheFixtures)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WidenerProcessor p;
        apply (p, c);
        const juce::String name = juce::String ("fixture-") + c.name;
        ASSERT_TRUE (p.presetManager.writeUserPreset (name));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (p.presetManager.userPresetFile (name).loadFileAsData (bytes));
        p.presetManager.deleteUserPreset (name);
        checkOrWrite (bytes, juce::String ("preset-") + c.name + ".hlcp");
    }
}

// Each factory preset applied over settings that differ from it everywhere, switches on:
// the host state block it leaves, so a change to how the presets are written down
// cannot change what they set.
TEST (Formats, FactoryPresetsLeaveTheStateBlocksOfTheFixtures)
{
    WidenerProcessor p;
    const int count = p.presetManager.factoryPresetNames().size();
    ASSERT_EQ (count, 20);
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE (p.presetManager.factoryPresetNames()[i]);
        apply (p, cases[1]);
        p.presetManager.applyFactoryPreset (i);
        juce::MemoryBlock block;
        p.getStateInformation (block);
        checkOrWrite (block, juce::String ("state-factory-") + juce::String (i + 1).paddedLeft ('0', 2) + ".bin");
    }
}
