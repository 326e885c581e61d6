// The CLAP edition in the project's own CLAP host, side by side with the VST3 edition:
// what a host reads of it, the same sound sample for sample, sample-accurate
// parameter events, state both ways between the editions, and hostile streams.
#include "ClapHost.h"
#include "ExpectedParameters.h"
#include "HostFixture.h"
#include "SharedBuffers.h"
#include "state/Parameters.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

using namespace VTX;
using namespace VTX::test;
using host::ClapHost;

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> stereoTestSignal (int samples)
{
    // Different material on each side, so a channel swap or a fold to mono shows.
    juce::Random random (31);
    juce::AudioBuffer<float> buffer (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const auto t = (float) i / (float) sampleRate;
        buffer.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 90.0f * t) + 0.2f * (random.nextFloat() - 0.5f));
        buffer.setSample (1, i, 0.3f * std::sin (juce::MathConstants<float>::twoPi * 2500.0f * t) + 0.2f * (random.nextFloat() - 0.5f));
    }
    return buffer;
}

// The first sample whose bits differ, or none.
std::string firstDifference (const juce::AudioBuffer<float>& vst3, const juce::AudioBuffer<float>& clap)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < vst3.getNumSamples(); ++i)
            if (std::memcmp (vst3.getReadPointer (ch) + i, clap.getReadPointer (ch) + i, sizeof (float)) != 0)
                return "channel " + std::to_string (ch) + ", sample " + std::to_string (i) + ": VST3 "
                       + std::to_string (vst3.getSample (ch, i)) + ", CLAP " + std::to_string (clap.getSample (ch, i));
    return {};
}

clap_id clapIdOf (Param p)
{
    return params::info (p).clapId;
}

// Sets a VST3 instance's parameter to a plain value, as its host's control does.
void setVst3 (juce::AudioPluginInstance& vst3, Param p, float plain)
{
    auto* hosted = host::findParameter (vst3, params::info (p).name);
    ASSERT_NE (hosted, nullptr);
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (host::expectedParameters()[(int) p]);
    ASSERT_NE (ranged, nullptr);
    hosted->setValueNotifyingHost (ranged->convertTo0to1 (plain));
}

// A factory preset's values as the preset box applies them, for the parameters it sets.
std::vector<std::pair<Param, float>> presetValues (int index)
{
    const auto home = host::afterPresetBox (index, {});
    std::vector<std::pair<Param, float>> values;
    for (const auto& row : params::all())
        if (params::appliedFromPresets (row.param))
            values.emplace_back (row.param, home->apvts.getRawParameterValue (row.id)->load());
    return values;
}

class ClapFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (host::clapLibrary() == juce::File())
            GTEST_SKIP() << "no CLAP library given (--clap=)";
        clap = std::make_unique<ClapHost> (host::clapLibrary());
        ASSERT_TRUE (clap->ok());
    }

    std::unique_ptr<ClapHost> clap;
};
} // namespace

using ClapDescription = ClapFixture;

TEST_F (ClapDescription, DescriptorPortsAndLatency)
{
    const auto& d = *clap->descriptor;
    EXPECT_TRUE (clap_version_is_compatible (d.clap_version));
    EXPECT_STREQ (d.id, HALCYRA_CLAP_ID);
    EXPECT_STREQ (d.name, "Halcyra");
    EXPECT_STREQ (d.vendor, "Veltrax");
    EXPECT_STREQ (d.url, "https://www.veltrax.example");
    EXPECT_STREQ (d.version, "1.2.0");
    EXPECT_GT (std::strlen (d.description), 10u);
    EXPECT_EQ (std::strchr (d.description, '\n'), nullptr);
    juce::StringArray features;
    for (auto** f = d.features; f != nullptr && *f != nullptr; ++f)
        features.add (*f);
    EXPECT_EQ (features.joinIntoString (" "), "audio-effect stereo utility mastering");

    const auto* ports = clap->extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    for (bool input : { true, false })
    {
        SCOPED_TRACE (input ? "input" : "output");
        ASSERT_EQ (ports->count (clap->plugin, input), 1u);
        clap_audio_port_info_t info {};
        ASSERT_TRUE (ports->get (clap->plugin, 0, input, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ (info.flags, (std::uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
        EXPECT_EQ (info.in_place_pair, info.id);
        EXPECT_FALSE (ports->get (clap->plugin, 1, input, &info));
    }
    const auto* latency = clap->extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ (latency->get (clap->plugin), 0u);
    const auto* notes = clap->extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    EXPECT_TRUE (notes == nullptr || (notes->count (clap->plugin, true) == 0 && notes->count (clap->plugin, false) == 0));
}

// Every parameter of the table, in its order, with its fixed ID, plain range, default,
// flags and texts.
TEST_F (ClapDescription, TheParameterTableAsPlainValues)
{
    const auto* params = clap->params();
    ASSERT_NE (params, nullptr);
    ASSERT_EQ (params->count (clap->plugin), numParams);
    for (std::uint32_t i = 0; i < numParams; ++i)
    {
        const auto& row = params::all()[i];
        SCOPED_TRACE (row.id);
        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (clap->plugin, i, &info));
        EXPECT_EQ (info.id, row.clapId);
        EXPECT_STREQ (info.name, row.name);
        EXPECT_STREQ (info.module, "");
        EXPECT_EQ (info.min_value, (double) row.minimum);
        EXPECT_EQ (info.max_value, (double) row.maximum);
        EXPECT_EQ (info.default_value, (double) row.defaultValue);
        EXPECT_EQ (clap->value (info.id), (double) row.defaultValue);
        std::uint32_t flags = CLAP_PARAM_IS_AUTOMATABLE;
        if (row.type != ParameterType::continuous)
            flags |= CLAP_PARAM_IS_STEPPED;
        if (row.type == ParameterType::choice)
            flags |= clap12::paramIsEnum;
        if (row.isModulatable)
            flags |= CLAP_PARAM_IS_MODULATABLE;
        if (row.kind == ParameterKind::bypass)
            flags |= CLAP_PARAM_IS_BYPASS;
        EXPECT_EQ (info.flags, flags);

        // An enumeration names every value of its range.
        if ((info.flags & clap12::paramIsEnum) != 0)
        {
            EXPECT_NE (info.flags & CLAP_PARAM_IS_STEPPED, 0u);
            for (double v = info.min_value; v <= info.max_value; v += 1.0)
            {
                char text[64] {};
                ASSERT_TRUE (params->value_to_text (clap->plugin, info.id, v, text, sizeof (text)));
                EXPECT_FALSE (juce::String (text).trim().isEmpty()) << v;
            }
        }
    }
    // What the host's modulators reach, and Slope's enumeration.
    for (const auto p : { Param::monoFreq, Param::width, Param::air, Param::output, Param::lowWidth, Param::midWidth,
                          Param::highWidth })
    {
        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (clap->plugin, (std::uint32_t) p, &info));
        EXPECT_NE (info.flags & CLAP_PARAM_IS_MODULATABLE, 0u) << info.name;
    }
    clap_param_info_t slope {};
    ASSERT_TRUE (params->get_info (clap->plugin, (std::uint32_t) Param::slope, &slope));
    EXPECT_EQ (slope.flags, (std::uint32_t) (CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | clap12::paramIsEnum));
    // The Mono Guard: CLAP ID 9, ninth in the list, stepped and automatable, off.
    clap_param_info_t guard {};
    ASSERT_TRUE (params->get_info (clap->plugin, 8, &guard));
    EXPECT_EQ (guard.id, 9u);
    EXPECT_STREQ (guard.name, "Mono Guard");
    EXPECT_EQ (guard.flags, (std::uint32_t) (CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED));
    EXPECT_EQ (clap->value (9), 0.0);
    // The width bands after it: CLAP IDs 10 to 14, tenth to fourteenth, continuous.
    const char* const bandNames[] = { "Low Width", "Mid Width", "High Width", "Low/Mid", "Mid/High" };
    const double bandDefaults[] = { 1.0, 1.0, 1.0, 600.0, 4000.0 };
    for (std::uint32_t k = 0; k < 5; ++k)
    {
        clap_param_info_t band {};
        ASSERT_TRUE (params->get_info (clap->plugin, 9 + k, &band));
        EXPECT_EQ (band.id, 10u + k);
        EXPECT_STREQ (band.name, bandNames[k]);
        EXPECT_EQ (band.flags, (std::uint32_t) (CLAP_PARAM_IS_AUTOMATABLE | (k < 3 ? CLAP_PARAM_IS_MODULATABLE : 0)));
        EXPECT_EQ (clap->value (10 + k), bandDefaults[k]);
    }

    clap_param_info_t info {};
    EXPECT_FALSE (params->get_info (clap->plugin, numParams, &info));
    double v = 0;
    EXPECT_FALSE (params->get_value (clap->plugin, 9999, &v));
}

// Two pages for a controller: eight controls each, every one a parameter of the
// plug-in, in the pages' order; under both extension IDs; nothing beyond them.
TEST_F (ClapDescription, TwoPagesOfEightControlsForAController)
{
    const auto* controls = clap->extension<clap12::clap_plugin_remote_controls_t> (clap12::extRemoteControls);
    ASSERT_NE (controls, nullptr);
    EXPECT_EQ (clap->extension<void> (clap12::extRemoteControlsCompat), static_cast<const void*> (controls));
    ASSERT_EQ (controls->count (clap->plugin), 2u);
    struct Expected { const char* section; const char* name; clap_id id; const char* controls; };
    const Expected pages[] = {
        { "Main", "Halcyra", 1, "Mono Maker, Slope, Width, Air, Output, Mono Guard, Mono Check, Delta" },
        { "Bands", "Bands", 2, "Low Width, Mid Width, High Width, Low/Mid, Mid/High, Width, Air, Mono Guard" },
    };
    clap12::clap_remote_controls_page_t page;
    for (std::uint32_t index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index);
        std::memset (&page, 0x5a, sizeof (page));
        ASSERT_TRUE (controls->get (clap->plugin, index, &page));
        EXPECT_STREQ (page.section_name, pages[index].section);
        EXPECT_STREQ (page.page_name, pages[index].name);
        EXPECT_EQ (page.page_id, pages[index].id);
        EXPECT_FALSE (page.is_for_preset);
        juce::StringArray names;
        for (const auto id : page.param_ids)
        {
            const auto p = params::findClapId (id);
            ASSERT_TRUE (p.has_value()) << id;
            names.add (params::info (*p).name);
        }
        EXPECT_EQ (names.joinIntoString (", "), pages[index].controls);
    }
    EXPECT_FALSE (controls->get (clap->plugin, 2, &page));
    EXPECT_FALSE (controls->get (clap->plugin, 0, nullptr));

    // Main thread only.
    std::thread elsewhere ([&] { EXPECT_EQ (controls->count (clap->plugin), 0u); });
    elsewhere.join();
}

TEST_F (ClapDescription, ValueTextsBothWays)
{
    const auto* params = clap->params();
    struct Shown { Param p; double value; const char* text; };
    const Shown shown[] = {
        { Param::monoFreq, 120.0, "120 Hz" }, { Param::monoFreq, 37.3, "37.5 Hz" }, { Param::monoFreq, 333.0, "335 Hz" },
        { Param::slope, 2.0, "48 dB/oct" },   { Param::slope, 0.9, "12 dB/oct" },   { Param::width, 1.5, "1.50" },
        { Param::air, 0.25, "0.25" },         { Param::output, -3.0, "-3.0 dB" },   { Param::output, 40.0, "12.0 dB" },
        { Param::bypass, 1.0, "On" },         { Param::monoCheck, 0.0, "Off" },     { Param::delta, 1.0, "On" },
    };
    for (const auto& c : shown)
    {
        char text[64] {};
        ASSERT_TRUE (params->value_to_text (clap->plugin, clapIdOf (c.p), c.value, text, sizeof (text)));
        EXPECT_STREQ (text, c.text) << params::id (c.p) << " " << c.value;
    }
    // A short buffer is cut, never overrun.
    char small[4] { 'x', 'x', 'x', 'x' };
    ASSERT_TRUE (params->value_to_text (clap->plugin, clapIdOf (Param::slope), 2.0, small, 3));
    EXPECT_STREQ (small, "48");
    EXPECT_EQ (small[3], 'x');

    struct Read { Param p; const char* text; double value; };
    const Read read[] = {
        { Param::monoFreq, "150 Hz", 150.0 }, { Param::monoFreq, "1k", 20.0 },    { Param::slope, "48 dB/oct", 2.0 },
        { Param::slope, "12 dB/oct", 0.0 },   { Param::width, "1.25", 1.25 },     { Param::output, "-3.0 dB", -3.0 },
        { Param::output, "-99", -12.0 },      { Param::bypass, "on", 1.0 },       { Param::delta, "false", 0.0 },
    };
    for (const auto& c : read)
    {
        double value = -1000.0;
        ASSERT_TRUE (params->text_to_value (clap->plugin, clapIdOf (c.p), c.text, &value));
        EXPECT_FLOAT_EQ ((float) value, (float) c.value) << params::id (c.p) << " \"" << c.text << "\"";
    }
    // Texts without a value say so, and leave the value alone.
    const std::pair<Param, const char*> unreadable[] = {
        { Param::width, "wide" },   { Param::width, "" },      { Param::monoFreq, "Hz" },  { Param::output, "loud" },
        { Param::air, "nan" },      { Param::slope, "nonsense" }, { Param::slope, "96 dB/oct" }, { Param::bypass, "maybe" },
        { Param::output, "- 3" },
    };
    for (const auto& [p, text] : unreadable)
    {
        double value = -1000.0;
        EXPECT_FALSE (params->text_to_value (clap->plugin, clapIdOf (p), text, &value)) << params::id (p) << " \"" << text << "\"";
        EXPECT_EQ (value, -1000.0);
    }
    char text[16];
    double value = 0;
    EXPECT_FALSE (params->value_to_text (clap->plugin, 0, 1.0, text, sizeof (text)));
    EXPECT_FALSE (params->text_to_value (clap->plugin, 77, "1", &value));
}

namespace
{
// Texts a user or a host may type into any parameter's box: numbers in the forms the
// readers take and refuse, every type's words in other letter cases, units, and texts
// that hold no value at all.
const char* const typedTexts[] = {
    "",          " ",         "150 Hz",    "150",       " 150",      "1k",        "4 kHz",     "abc",
    "Hz",        ".5",        "-.5",       "+1",        "1e3",       "-3 dB",     "- 3",       "inf",
    "-inf",      "nan",       "0.7",       "2.5",       "1.234",     "On",        "on",        "OFF",
    "yes",       "No",        "TRUE",      "false",     "maybe",     "12 dB/oct", "48 dB/oct", "48 db/oct",
    "48",        "24 dB",     "115 %",     "wide",      "Off Hz",    "Bypassed",
};
} // namespace

// Whatever a host types, each edition makes the same of it, for every row of the table:
// a text the CLAP edition takes is the value the VST3 edition reads; a text it refuses
// holds no value, and the VST3 edition (which cannot refuse one) reads it as it reads an
// empty text; and every text either edition shows for a value, both take back as that
// value (it shows again as the same text).
TEST_F (ClapDescription, EveryTextMeansInTheClapEditionWhatItMeansInTheVst3Edition)
{
    const auto* params = clap->params();
    ASSERT_NE (params, nullptr);
    auto vst3 = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (vst3, nullptr);
    ASSERT_EQ ((size_t) vst3->getParameters().size(), params::all().size());

    for (const auto& row : params::all())
    {
        SCOPED_TRACE (row.id);
        auto* hosted = vst3->getParameters()[(int) row.param];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (host::expectedParameters()[(int) row.param]);
        ASSERT_NE (ranged, nullptr);
        ASSERT_EQ (hosted->getName (100), row.name);

        const auto readByVst3 = [&] (const juce::String& text) { return ranged->convertFrom0to1 (hosted->getValueForText (text)); };
        const auto held = [&] (double plain) { return ranged->convertFrom0to1 (ranged->convertTo0to1 ((float) plain)); };
        const auto shownByClap = [&] (double plain) {
            char text[256] {};
            EXPECT_TRUE (params->value_to_text (clap->plugin, row.clapId, plain, text, sizeof (text)));
            return juce::String::fromUTF8 (text);
        };
        const auto readByClap = [&] (const juce::String& text) -> std::optional<double> {
            double value = 0.0;
            if (! params->text_to_value (clap->plugin, row.clapId, text.toRawUTF8(), &value))
                return std::nullopt;
            return value;
        };
        const float noValue = readByVst3 ("");

        juce::StringArray vst3Shows, clapShows;
        for (int k = 0; k <= 40; ++k)
        {
            const float normalised = (float) k / 40.0f;
            vst3Shows.addIfNotAlreadyThere (hosted->getText (normalised, 1024));
            clapShows.addIfNotAlreadyThere (shownByClap ((double) ranged->convertFrom0to1 (normalised)));
        }
        juce::StringArray texts (typedTexts, (int) std::size (typedTexts));
        texts.addArray (vst3Shows);
        texts.addArray (clapShows);

        for (const auto& text : texts)
        {
            SCOPED_TRACE ("\"" + text + "\"");
            const auto byClap = readByClap (text);
            const float byVst3 = readByVst3 (text);
            if (byClap.has_value())
            {
                EXPECT_FLOAT_EQ (held (*byClap), byVst3) << "the editions read the text as different values";
            }
            else
            {
                EXPECT_FLOAT_EQ (byVst3, noValue) << "the CLAP edition refuses a text the VST3 edition reads as a value";
                EXPECT_FALSE (vst3Shows.contains (text) || clapShows.contains (text)) << "the CLAP edition refuses a text an edition shows";
            }
        }
        for (const auto& text : vst3Shows)
            EXPECT_EQ (hosted->getText (ranged->convertTo0to1 (readByVst3 (text)), 1024), text) << "the VST3 edition reads its text as another value";
        for (const auto& text : clapShows)
        {
            if (const auto byClap = readByClap (text))
            {
                EXPECT_EQ (shownByClap (*byClap), text) << "the CLAP edition reads its text as another value";
            }
        }
    }
}

// Defaults and three factory presets, each in blocks of 1, 64, 511 and 4096 samples:
// the CLAP edition sounds as the VST3 edition, bit for bit.
TEST_F (ClapDescription, RendersAsTheVst3EditionAtDefaultsAndFactoryPresets)
{
    const auto names = host::factoryPresetNames();
    ASSERT_GE (names.size(), 12);
    for (int preset : { -1, 3, 7, 11 })
        for (int blockSize : { 1, 64, 511, 4096 })
        {
            SCOPED_TRACE ((preset < 0 ? juce::String ("defaults") : names[preset]) + ", blocks of " + juce::String (blockSize));
            ClapHost plugin (host::clapLibrary());
            ASSERT_TRUE (plugin.activate (sampleRate, 4096));
            auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, blockSize);
            ASSERT_NE (vst3, nullptr);
            vst3->prepareToPlay (sampleRate, blockSize);

            std::vector<ClapHost::ParamEvent> events;
            if (preset >= 0)
                for (auto [p, value] : presetValues (preset))
                {
                    events.push_back ({ 0, clapIdOf (p), (double) value });
                    setVst3 (*vst3, p, value);
                }
            const auto input = stereoTestSignal (3 * 4096);
            auto throughVst3 = input, throughClap = input;
            host::processInBlocks (*vst3, throughVst3, blockSize);
            plugin.processInBlocks (throughClap, blockSize, events);
            vst3->releaseResources();
            EXPECT_EQ (firstDifference (throughVst3, throughClap), "");
        }
}

// An event inside a block takes effect at its sample: the same as the VST3 edition
// run in blocks that end there, with the change at the start of the next.
TEST_F (ClapDescription, EventsTakeEffectAtTheirSample)
{
    struct Case { std::vector<std::uint32_t> times; };
    const Case cases[] = { { { 300 } }, { { 0, 100, 511 } } };
    const std::pair<Param, float> changes[] = { { Param::width, 1.8f }, { Param::monoFreq, 300.0f }, { Param::output, -4.0f },
                                                { Param::slope, 2.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.times.size());
        ClapHost plugin (host::clapLibrary());
        ASSERT_TRUE (plugin.activate (sampleRate, 512));
        auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, 512);
        ASSERT_NE (vst3, nullptr);
        vst3->prepareToPlay (sampleRate, 512);

        const auto input = stereoTestSignal (8 * 512);
        auto throughVst3 = input, throughClap = input;
        // Four blocks as they are, the fifth with the events, three more as they are.
        std::vector<ClapHost::ParamEvent> events;
        for (size_t i = 0; i < c.times.size(); ++i)
            for (size_t k = i; k < std::size (changes); k += c.times.size())
                events.push_back ({ c.times[i], clapIdOf (changes[k].first), (double) changes[k].second });
        std::sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.time < b.time; });
        for (int block = 0; block < 8; ++block)
            plugin.process (throughClap, block * 512, 512, block == 4 ? events : std::vector<ClapHost::ParamEvent>());

        juce::MidiBuffer midi;
        const auto runVst3 = [&] (int start, int n) {
            juce::AudioBuffer<float> view (throughVst3.getArrayOfWritePointers(), 2, start, n);
            vst3->processBlock (view, midi);
        };
        for (int block = 0; block < 8; ++block)
        {
            if (block != 4)
            {
                runVst3 (block * 512, 512);
                continue;
            }
            std::uint32_t done = 0;
            for (const auto& e : events)
            {
                if (e.time > done)
                {
                    runVst3 (block * 512 + (int) done, (int) (e.time - done));
                    done = e.time;
                }
                setVst3 (*vst3, *params::findClapId (e.id), (float) e.value);
            }
            runVst3 (block * 512 + (int) done, 512 - (int) done);
        }
        vst3->releaseResources();
        EXPECT_EQ (firstDifference (throughVst3, throughClap), "");
    }
}

// A host may hand the plug-in the same buffer in and out, or share them otherwise:
// every way of sharing plays what separate buffers play, bit for bit, with events
// splitting the blocks too (in 512 and in 2500 samples, past the plug-in's scratch
// room for two outputs in one buffer).
TEST_F (ClapDescription, EveryWayOfSharingBuffersPlaysAsSeparateBuffers)
{
    const auto render = [] (const host::Sharing& sharing, const juce::AudioBuffer<float>& input, int blockSize) {
        ClapHost plugin (host::clapLibrary());
        EXPECT_TRUE (plugin.activate (sampleRate, 4096));
        // Sides unlike each other and every stage at work; Width moving inside a block.
        const std::vector<ClapHost::ParamEvent> start { { 0, clapIdOf (Param::monoFreq), 200.0 }, { 0, clapIdOf (Param::slope), 2.0 },
                                                        { 0, clapIdOf (Param::width), 1.8 }, { 0, clapIdOf (Param::air), 0.5 } };
        const std::vector<ClapHost::ParamEvent> later { { 300, clapIdOf (Param::width), 0.4 } };
        int block = 0;
        return host::renderShared (sharing, input, blockSize, [&] (const float* inL, const float* inR, float* outL, float* outR, int n) {
            EXPECT_EQ (plugin.process (inL, inR, outL, outR, n, block == 0 ? start : block == 2 ? later : std::vector<ClapHost::ParamEvent>()),
                       CLAP_PROCESS_CONTINUE);
            ++block;
        });
    };
    const auto input = stereoTestSignal (12 * 512);
    const auto all = host::everySharing();
    for (const int blockSize : { 512, 2500 })
        for (const auto& sharing : all)
        {
            SCOPED_TRACE (sharing.name() + " in blocks of " + std::to_string (blockSize));
            const auto expected = host::expectedShared (sharing, render (all.front(), host::inputFor (sharing, input), blockSize));
            const auto heard = render (sharing, input, blockSize);
            EXPECT_EQ (firstDifference (expected, heard), "") << "off by up to " << host::largestDifference (heard, expected);
        }
}

// A flush sets values without audio; the host reads them back at once.
TEST_F (ClapDescription, FlushTakesValuesWithoutAudio)
{
    clap->flush ({ { 0, clapIdOf (Param::width), 1.5 }, { 0, clapIdOf (Param::slope), 2.7 },
                   { 0, clapIdOf (Param::output), std::numeric_limits<double>::quiet_NaN() },
                   { 0, clapIdOf (Param::monoFreq), 1.0e9 }, { 0, 12345, 1.0 } });
    EXPECT_EQ (clap->value (clapIdOf (Param::width)), 1.5);
    EXPECT_EQ (clap->value (clapIdOf (Param::slope)), 2.0); // stepped: the whole-number part
    EXPECT_EQ (clap->value (clapIdOf (Param::output)), 0.0); // NaN is no value
    EXPECT_EQ (clap->value (clapIdOf (Param::monoFreq)), 500.0);
    // The host's own values are not echoed back to it.
    EXPECT_TRUE (clap->fromPlugin.empty());
}

namespace
{
// A state the VST3 edition holds after a host set these plain values.
const std::pair<Param, float> savedValues[] = {
    { Param::monoFreq, 200.0f }, { Param::slope, 2.0f }, { Param::width, 1.5f }, { Param::air, 0.25f }, { Param::output, -3.0f },
};

void expectSavedValues (const std::map<juce::String, double>& values)
{
    for (auto [p, plain] : savedValues)
    {
        ASSERT_EQ (values.count (params::id (p)), 1u) << params::id (p);
        EXPECT_NEAR (values.at (params::id (p)), plain, 1e-4) << params::id (p);
    }
}

std::map<juce::String, double> valuesInBlock (const juce::MemoryBlock& block)
{
    std::map<juce::String, double> values;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}
} // namespace

using ClapState = ClapFixture;

// The CLAP edition's state is the processor's block that the VST3 edition restores,
// and the VST3 edition's block restores in the CLAP edition; the host then rescans
// the values, and the restored values reach it as events too, but a load is no
// change to save.
TEST_F (ClapState, StateTravelsBetweenTheEditions)
{
    std::vector<ClapHost::ParamEvent> events;
    for (auto [p, plain] : savedValues)
        events.push_back ({ 0, clapIdOf (p), (double) plain });
    events.push_back ({ 0, clapIdOf (Param::monoCheck), 1.0 });
    clap->flush (events);
    const auto saved = clap->saveState();
    ASSERT_TRUE (saved.has_value());
    // Written a byte at a time, the same bytes.
    EXPECT_TRUE (clap->saveState (1) == saved);
    expectSavedValues (valuesInBlock (*saved));
    EXPECT_EQ (valuesInBlock (*saved).at ("monoCheck"), 0.0); // saved as off

    auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, 512);
    ASSERT_NE (vst3, nullptr);
    host::restoreComponentState (*vst3, *saved);
    const auto vst3Xml = host::paramsOf (host::componentState (*vst3));
    ASSERT_NE (vst3Xml, nullptr);
    juce::MemoryBlock vst3Block;
    juce::AudioProcessor::copyXmlToBinary (*vst3Xml, vst3Block);
    EXPECT_TRUE (vst3Block == *saved) << "the VST3 edition saves other bytes after restoring the CLAP edition's";

    // Back: a fresh CLAP instance takes the VST3 edition's block.
    ClapHost fresh (host::clapLibrary());
    ASSERT_TRUE (fresh.ok());
    ASSERT_TRUE (fresh.loadState (vst3Block));
    // Whatever the framework still delivers on its own message thread after the load.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    for (auto [p, plain] : savedValues)
        EXPECT_NEAR (fresh.value (clapIdOf (p)), plain, 1e-4) << params::id (p);
    EXPECT_EQ (fresh.valueRescans, 1);
    // The host reads the values again; the plug-in sends none of them back as its own
    // changes, which hosts take for an edit of the project.
    fresh.flush();
    EXPECT_TRUE (fresh.fromPlugin.empty());
    fresh.runMainThreadCallbacks();
    EXPECT_EQ (fresh.dirtyMarks, 0);
}

// States loaded while the host processes (a load every millisecond, 64-frame blocks
// without pause): the restored values go out as no event of the plug-in's own from
// any process call, however the two threads meet.
TEST_F (ClapState, LoadsWhileProcessingSendNoEventsOfTheirOwn)
{
    std::vector<juce::MemoryBlock> states;
    for (const double width : { 0.3, 1.7 })
    {
        ClapHost other (host::clapLibrary());
        other.flush ({ { 0, clapIdOf (Param::width), width }, { 0, clapIdOf (Param::air), width / 2.0 } });
        const auto state = other.saveState();
        ASSERT_TRUE (state.has_value());
        states.push_back (*state);
    }
    ASSERT_TRUE (clap->activate (48000.0, 64));
    std::atomic<bool> stop { false };
    std::atomic<int> leaked { 0 }, blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 64);
        while (! stop.load())
        {
            block.clear();
            clap->process (block, 0, 64);
            for (const auto& e : clap->fromPlugin)
                if (e.type == CLAP_EVENT_PARAM_VALUE)
                    ++leaked;
            clap->fromPlugin.clear();
            ++blocks;
        }
    });
    for (int i = 0; i < 500; ++i)
    {
        EXPECT_TRUE (clap->loadState (states[(size_t) i % 2]));
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 500);
    EXPECT_EQ (leaked.load(), 0);
    clap->deactivate();
}

// Streams that end early, give garbage or fail restore nothing and leave the instance
// as it was; a valid state read a byte at a time restores everything.
TEST_F (ClapState, BadStreamsRestoreNothingOrEverything)
{
    // Where the instance starts: one state; what the streams carry: another.
    clap->flush ({ { 0, clapIdOf (Param::width), 0.4 }, { 0, clapIdOf (Param::air), 0.9 } });
    const auto before = clap->saveState();
    ASSERT_TRUE (before.has_value());
    const double widthBefore = clap->value (clapIdOf (Param::width)); // 0.4 on Width's step

    ClapHost other (host::clapLibrary());
    std::vector<ClapHost::ParamEvent> events;
    for (auto [p, plain] : savedValues)
        events.push_back ({ 0, clapIdOf (p), (double) plain });
    other.flush (events);
    const auto wanted = other.saveState();
    ASSERT_TRUE (wanted.has_value());
    ASSERT_FALSE (*wanted == *before);

    const auto expectUnchanged = [&] (const char* what) {
        EXPECT_TRUE (clap->saveState() == before) << what;
        EXPECT_EQ (clap->value (clapIdOf (Param::width)), widthBefore) << what;
    };

    EXPECT_FALSE (clap->loadState ({}));
    expectUnchanged ("empty");
    for (size_t size = 37; size < wanted->getSize(); size += 37)
    {
        const juce::MemoryBlock truncated (wanted->getData(), size);
        if (clap->loadState (truncated))
        {
            // Only a cut after the whole document restores, and then all of it.
            EXPECT_TRUE (clap->saveState() == wanted) << "truncated to " << size;
            ASSERT_TRUE (clap->loadState (*before));
        }
        expectUnchanged ("truncated");
    }
    clap->valueRescans = 0;
    juce::MemoryBlock garbage (300);
    juce::Random (17).fillBitsRandomly (garbage.getData(), garbage.getSize());
    EXPECT_FALSE (clap->loadState (garbage));
    expectUnchanged ("garbage");
    juce::MemoryBlock container ("VC2!", 4);
    container.append (garbage.getData(), garbage.getSize());
    EXPECT_FALSE (clap->loadState (container));
    expectUnchanged ("garbage in a container");
    EXPECT_FALSE (clap->loadState (*wanted, 64, wanted->getSize() / 2));
    expectUnchanged ("a read error halfway");
    juce::MemoryBlock endless (2 << 20);
    endless.fillWith ('<');
    EXPECT_FALSE (clap->loadState (endless));
    expectUnchanged ("a stream longer than any state");
    EXPECT_EQ (clap->valueRescans, 0);

    ASSERT_TRUE (clap->loadState (*wanted, 1));
    EXPECT_TRUE (clap->saveState() == wanted);
    expectSavedValues (valuesInBlock (*clap->saveState()));
    EXPECT_EQ (clap->valueRescans, 1);
}

using ClapHostCalls = ClapFixture;

// A host that offers no extensions at all still gets a working plug-in, without an
// editor.
TEST_F (ClapHostCalls, AHostWithoutExtensions)
{
    ClapHost bare (host::clapLibrary(), false);
    ASSERT_TRUE (bare.ok());
    ASSERT_TRUE (bare.activate (sampleRate, 512));
    const auto* gui = bare.gui();
    ASSERT_NE (gui, nullptr);
    // It can show an editor, but not in a host without timers to run it.
    EXPECT_TRUE (gui->is_api_supported (bare.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->create (bare.plugin, CLAP_WINDOW_API_X11, false));

    ASSERT_TRUE (clap->activate (sampleRate, 512));
    const std::vector<ClapHost::ParamEvent> events { { 10, clapIdOf (Param::width), 0.3 } };
    auto a = stereoTestSignal (2048), b = a;
    bare.processInBlocks (a, 512, events);
    clap->processInBlocks (b, 512, events);
    EXPECT_EQ (firstDifference (b, a), "");

    const double width = bare.value (clapIdOf (Param::width)); // 0.3 on Width's step
    EXPECT_FLOAT_EQ ((float) width, 0.3f);
    const auto saved = bare.saveState();
    ASSERT_TRUE (saved.has_value());
    bare.flush ({ { 0, clapIdOf (Param::width), 1.0 } });
    EXPECT_TRUE (bare.loadState (*saved));
    EXPECT_EQ (bare.value (clapIdOf (Param::width)), width);
}

// Calls on a thread the host's thread-check says is the wrong one are refused, and
// touch nothing.
TEST_F (ClapHostCalls, MisplacedCallsAreIgnored)
{
    // Activation, state and the editor off the main thread.
    std::thread elsewhere ([this] {
        struct Null { static std::int64_t write (const clap_ostream_t*, const void*, std::uint64_t n) { return (std::int64_t) n; } };
        const clap_ostream_t stream { nullptr, Null::write };
        EXPECT_FALSE (clap->state()->save (clap->plugin, &stream));
        EXPECT_FALSE (clap->plugin->activate (clap->plugin, sampleRate, 1, 512));
        EXPECT_FALSE (clap->gui()->create (clap->plugin, CLAP_WINDOW_API_X11, false));
    });
    elsewhere.join();
    ASSERT_TRUE (clap->activate (sampleRate, 512));

    // process outside the host's audio thread
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 5, 0.5f);
    float* channels[2] { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    clap_audio_buffer_t audio { channels, nullptr, 2, 0, 0 };
    clap_process_t p {};
    p.frames_count = 64;
    p.audio_inputs = &audio;
    p.audio_outputs = &audio;
    p.audio_inputs_count = p.audio_outputs_count = 1;
    EXPECT_EQ (clap->plugin->process (clap->plugin, &p), CLAP_PROCESS_ERROR);
    EXPECT_EQ (buffer.getSample (0, 5), 0.5f);

    // and the instance works on
    auto signal = stereoTestSignal (512);
    EXPECT_EQ (clap->process (signal, 0, 512), CLAP_PROCESS_CONTINUE);
}
