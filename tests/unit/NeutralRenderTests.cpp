// The sound of the release before the width bands, bit for bit, with the bands at their
// neutral settings and the Mono Guard off: renders through the processor over a table
// of settings (every factory preset of that release, and every parameter of that release automated at
// random, with odd block sizes and non-finite input now and then) at three rates, kept
// as hashes of the output in tests/unit/fixtures/neutral-renders.txt, written by that
// release's code. HALCYRA_WRITE_FIXTURES=1 writes them again: only ever from code whose
// sound is meant to be the reference.
#include "AudioTestUtils.h"
#include "state/PresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

using namespace VTX;
using namespace VTX::test;

namespace
{
// The parameters of the release before the bands, but the Mono Guard, whose sound
// changes on purpose with them.
constexpr const char* releasedIds[] = { "bypass", "monoFreq", "slope", "width", "air", "output", "monoCheck", "delta" };

const juce::File fixtureFile { HALCYRA_FIXTURE_DIR "/neutral-renders.txt" };

// FNV-1a over the bits of every output sample, left and right in turn.
struct Hash
{
    std::uint64_t value = 14695981039346656037ull;

    void add (const juce::AudioBuffer<float>& block)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = block.getSample (ch, i);
                std::uint32_t bits;
                std::memcpy (&bits, &x, sizeof bits);
                for (int b = 0; b < 4; ++b)
                {
                    value ^= (bits >> (8 * b)) & 0xffu;
                    value *= 1099511628211ull;
                }
            }
    }
};

std::string hex (std::uint64_t v)
{
    std::ostringstream s;
    s << std::hex << v;
    return s.str();
}

// The factory presets of the release before the bands name none of the bands' parameters
// and leave the Mono Guard off.
bool namesOnlyReleased (const FactoryPreset& preset)
{
    for (const auto& [param, value] : preset.values)
        if (std::find_if (std::begin (releasedIds), std::end (releasedIds),
                          [param = param] (const char* id) { return juce::String (params::id (param)) == id; })
            == std::end (releasedIds))
            return false;
    return true;
}

// A plain value straight into the value the audio thread reads, as a host's automation
// lands there: exactly the value given, with no normalised round trip in between.
void setRaw (WidenerProcessor& p, const char* id, float value)
{
    p.apvts.getRawParameterValue (id)->store (value);
}

// A factory preset applied before preparing, then 0.5 s of noise in 512-sample blocks.
std::uint64_t renderPreset (const FactoryPreset& preset, double rate)
{
    WidenerProcessor p;
    for (const char* id : releasedIds)
    {
        const auto param = *params::find (id);
        if (params::appliedFromPresets (param) && params::info (param).kind == ParameterKind::sound)
            setRaw (p, id, preset.valueOf (param));
    }
    p.prepareToPlay (rate, 512);
    auto buffer = noise (2, (int) (0.5 * rate), 7);
    Hash h;
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (512, buffer.getNumSamples() - start));
        p.processBlock (block, midi);
        h.add (block);
    }
    return h.value;
}

// The released parameters automated at random block by block, as the chain's
// bit-for-bit test automates them (plain values anywhere in their ranges, the switches
// flipped).
std::uint64_t renderAutomation (int seed, double rate)
{
    WidenerProcessor p;
    p.prepareToPlay (rate, 512);
    juce::Random random (seed);
    juce::MidiBuffer midi;
    const int blockSizes[] = { 0, 1, 3, 16, 63, 64, 100, 256, 257, 512, 777, 1024, 3000 };
    Hash h;
    for (int block = 0; block < 200; ++block)
    {
        for (const char* id : releasedIds)
        {
            const auto& row = params::info (*params::find (id));
            if (random.nextDouble() >= (row.type == ParameterType::continuous ? 0.2 : 0.05))
                continue;
            const float now = rawValue (p, row.param);
            setRaw (p, id, row.type == ParameterType::toggle ? 1.0f - now : randomValue (row, random));
        }
        const int n = blockSizes[random.nextInt ((int) std::size (blockSizes))];
        auto buffer = noise (2, n, seed * 1000 + block);
        if (n > 0 && random.nextDouble() < 0.03)
        {
            // Drawn one after the other: the order a call's arguments are evaluated in
            // is the compiler's, and the renders must be the same on every processor.
            const int channel = random.nextInt (2);
            const int sample = random.nextInt (n);
            buffer.setSample (channel, sample, std::numeric_limits<float>::quiet_NaN());
        }
        p.processBlock (buffer, midi);
        h.add (buffer);
    }
    return h.value;
}

std::map<std::string, std::string> renderAll()
{
    std::map<std::string, std::string> hashes;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto at = "@" + std::to_string ((int) rate);
        for (const auto& preset : PresetManager::factory())
            if (namesOnlyReleased (preset))
                hashes["preset:" + juce::String (preset.name).replaceCharacter (' ', '_').toStdString() + at] = hex (renderPreset (preset, rate));
        for (int seed : { 1, 2, 3, 4 })
            hashes["automation:" + std::to_string (seed) + at] = hex (renderAutomation (seed, rate));
    }
    return hashes;
}
} // namespace

TEST (NeutralRenders, SoundAsTheReleaseBeforeTheBands)
{
    const auto hashes = renderAll();
    if (std::getenv ("HALCYRA_WRITE_FIXTURES") != nullptr)
    {
        std::ofstream out (fixtureFile.getFullPathName().toStdString());
        for (const auto& [name, hash] : hashes)
            out << name << ' ' << hash << '\n';
        GTEST_SKIP() << "wrote " << fixtureFile.getFullPathName();
    }

    std::ifstream in (fixtureFile.getFullPathName().toStdString());
    ASSERT_TRUE (in.good()) << fixtureFile.getFullPathName();
    std::map<std::string, std::string> expected;
    for (std::string name, hash; in >> name >> hash;)
        expected[name] = hash;
    EXPECT_EQ (expected.size(), hashes.size());
    for (const auto& [name, hash] : hashes)
        EXPECT_EQ (expected[name], hash) << name;
}
