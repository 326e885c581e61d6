#include "PluginProcessor.h"
#include "TempFolder.h"
#include "../fuzz/StateInput.h"
#include "state/PresetManager.h"
#include "state/XmlInput.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace VTX;

// Hostile documents of a given size, read as a preset file (loadUserPreset) and as a
// host state block (setStateInformation): the time one read takes, whether the input is
// refused or applied. Each iteration starts with JUCE's global string pool collected,
// as it is in a host long after the last read, so the attribute names of one iteration
// are new to the next.

namespace
{
enum Shape
{
    rootAttributes,    // distinct short attribute names, all on the root
    spreadAttributes,  // distinct short names, sixteen on each of many elements
    manyParams,        // <PARAM id="width" value="1"/> over and over
    manyEmptyElements, // <a/> over and over
    longAttributeName, // one attribute whose name takes the whole size
    longPresetName,    // the root's presetName takes the whole size
    deepAndWide,       // elements nested 63 deep, over and over
    numShapes
};

const char* const shapeNames[] = { "rootAttributes", "spreadAttributes", "manyParams", "manyEmptyElements",
                                   "longAttributeName", "longPresetName", "deepAndWide" };

// "a", "b", ... "Z", "aa", "ba", ...: a new short name for every i.
std::string distinctName (int i)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    do
    {
        s += letters[i % 52];
        i /= 52;
    } while (i > 0);
    return s;
}

// A "PARAMS" document of at most `bytes` bytes (and nearly that many) in the given
// shape; every shape sets width to 2 when it is read at all.
std::string floodDocument (Shape shape, size_t bytes)
{
    const std::string width = "<PARAM id=\"width\" value=\"2\"/>";
    const size_t frame = std::string ("<PARAMS></PARAMS>").size() + width.size();
    const size_t room = bytes - frame;
    std::string rootAttributesText, children;
    const auto fill = [&] (std::string& into, auto piece) {
        for (int i = 0;; ++i)
        {
            const auto next = piece (i);
            if (into.size() + next.size() > room)
                return;
            into += next;
        }
    };

    switch (shape)
    {
        case rootAttributes:
            fill (rootAttributesText, [] (int i) { return " " + distinctName (i) + "=\"\""; });
            break;
        case spreadAttributes:
            fill (children, [] (int i) {
                std::string element = "<e";
                for (int k = 0; k < 16; ++k)
                    element += " " + distinctName (16 * i + k) + "=\"\"";
                return element + "/>";
            });
            break;
        case manyParams:
            fill (children, [] (int) { return std::string ("<PARAM id=\"width\" value=\"1\"/>"); });
            break;
        case manyEmptyElements:
            fill (children, [] (int) { return std::string ("<a/>"); });
            break;
        case longAttributeName:
            rootAttributesText = " " + std::string (room - 4, 'a') + "=\"\"";
            break;
        case longPresetName:
            rootAttributesText = " presetName=\"" + std::string (room - 14, 'x') + "\"";
            break;
        case deepAndWide:
        {
            std::string nest;
            for (int level = 0; level < 63; ++level)
                nest += "<a>";
            for (int level = 0; level < 63; ++level)
                nest += "</a>";
            fill (children, [&] (int) { return nest; });
            break;
        }
        case numShapes:
            break;
    }
    return "<PARAMS" + rootAttributesText + ">" + children + width + "</PARAMS>";
}

// Each shape at the largest size a host state or preset file may have, and at 4 MB.
void floodArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "shape", "bytes" });
    for (int shape = 0; shape < numShapes; ++shape)
        for (auto bytes : { maxXmlDocumentBytes, (size_t) 4000000 })
            b->Args ({ shape, (int64_t) bytes });
    b->Unit (benchmark::kMillisecond)->Iterations (3);
}

void setWidth (WidenerProcessor& processor, float width)
{
    auto* parameter = processor.apvts.getParameter ("width");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (width));
}

bool widthIsTwo (WidenerProcessor& processor) { return processor.apvts.getRawParameterValue ("width")->load() == 2.0f; }

void label (benchmark::State& state, bool applied)
{
    state.SetLabel (std::string (shapeNames[state.range (0)]) + (applied ? " applied" : " refused"));
}
} // namespace

static void floodPresetFile (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = test::makeTempFolder ("halcyra-bench-flood");
    const auto text = floodDocument ((Shape) state.range (0), (size_t) state.range (1));
    folder.getChildFile ("Flood.hlcp").replaceWithData (text.data(), text.size());

    WidenerProcessor processor;
    PresetManager presets (processor.apvts, folder);
    bool applied = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        setWidth (processor, 1.0f);
        juce::StringPool::getGlobalPool().garbageCollect();
        state.ResumeTiming();
        applied = presets.loadUserPreset ("Flood");
    }
    label (state, applied);
    folder.deleteRecursively();
}
BENCHMARK (floodPresetFile)->Apply (floodArgs);

static void floodHostState (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto text = floodDocument ((Shape) state.range (0), (size_t) state.range (1));
    const auto block = fuzzinput::stateBlockFor (text.data(), text.size());

    WidenerProcessor processor;
    for (auto _ : state)
    {
        state.PauseTiming();
        setWidth (processor, 1.0f);
        juce::StringPool::getGlobalPool().garbageCollect();
        state.ResumeTiming();
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
    label (state, widthIsTwo (processor));
}
BENCHMARK (floodHostState)->Apply (floodArgs);
