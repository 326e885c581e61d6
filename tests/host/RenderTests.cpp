// `halcyra render` against the VST3 edition in a host: a float WAV rendered by the
// program equals, sample for sample, what the VST3 edition plays with the same values,
// at every block size the host uses.
#include "HostFixture.h"

#include "state/Parameters.h"
#include "state/PresetManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double sampleRate = 48000.0;

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    juce::WavAudioFormat wav;
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> buffer;
    if (reader == nullptr)
        return buffer;
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    return buffer;
}

// The VST3 edition with `values` (plain values by parameter) set through its
// parameters, standing on them after a silence (it glides to values set with its first
// block; the program's renderer prepares on them), then the signal in blocks of
// `blockSize`.
juce::AudioBuffer<float> throughVst3 (const std::vector<std::pair<Param, float>>& values, const juce::AudioBuffer<float>& input,
                                      int blockSize)
{
    auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, blockSize);
    if (vst3 == nullptr)
        return {};
    vst3->prepareToPlay (sampleRate, blockSize);
    for (const auto& [param, value] : values)
        host::setParameterText (*vst3, params::info (param).name, params::valueToText (param, value));
    juce::AudioBuffer<float> silence (2, (int) (2.5 * sampleRate));
    silence.clear();
    host::processInBlocks (*vst3, silence, blockSize);
    auto output = input;
    host::processInBlocks (*vst3, output, blockSize);
    vst3->releaseResources();
    return output;
}

juce::String run (const juce::StringArray& args)
{
    juce::StringArray command { HALCYRA_STANDALONE, "render" };
    command.addArray (args);
    juce::ChildProcess child;
    if (! child.start (command))
        return "(did not start)";
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return child.getExitCode() == 0 ? juce::String() : output + " (exit " + juce::String (child.getExitCode()) + ")";
}
} // namespace

TEST (RenderProgram, AFloatWavEqualsTheVst3EditionSampleForSample)
{
    const juce::TemporaryFile in (".wav"), out (".wav");
    const auto input = host::stereoTestSignal ((int) sampleRate); // one second
    ASSERT_TRUE (writeFloatWav (in.getFile(), input));

    // Every value of the table off its default (the switches on but the monitoring
    // ones and bypass), by --set; and a factory preset with a value over it.
    std::vector<std::pair<Param, float>> everyValue;
    juce::StringArray sets;
    for (const auto& [param, value] : host::valuesNoPresetLeaves())
    {
        if (param == Param::bypass || params::savedAsOff (param))
            continue;
        everyValue.emplace_back (param, value);
        sets.addArray ({ "--set", juce::String (params::id (param)) + "=" + params::valueToText (param, value) });
    }
    const auto& factory = PresetManager::factory();
    const auto breakdown = *std::find_if (factory.begin(), factory.end(), [] (const auto& p) { return juce::String (p.name) == "Breakdown Huge"; });
    std::vector<std::pair<Param, float>> presetValues;
    for (const auto& row : params::all())
        if (params::appliedFromPresets (row.param) && row.param != Param::bypass)
            presetValues.emplace_back (row.param, row.param == Param::width ? 1.2f : breakdown.valueOf (row.param));

    struct Case
    {
        const char* what;
        juce::StringArray args;
        std::vector<std::pair<Param, float>> values;
    };
    const Case cases[] = {
        { "the defaults", {}, {} },
        { "every value by --set", sets, everyValue },
        { "a preset and a value over it", { "--preset", "Breakdown Huge", "--set", "Width=1.2" }, presetValues },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto args = juce::StringArray { in.getFile().getFullPathName(), "-o", out.getFile().getFullPathName(), "--force" };
        args.addArray (c.args);
        ASSERT_EQ (run (args), "");
        const auto rendered = readWav (out.getFile());
        ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());
        for (const int blockSize : { 512, 64, 1000, 4096 })
        {
            const auto vst3 = throughVst3 (c.values, input, blockSize);
            const auto difference = host::firstDifference (rendered, vst3);
            EXPECT_EQ (difference.sample, -1) << "block size " << blockSize << ": " << difference;
        }
    }
}
