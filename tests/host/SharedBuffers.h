#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace VTX::test::host
{
// Which buffer each of the four audio ports is connected to, in the order left in,
// right in, left out, right out: ports with the same number share one buffer. LV2
// lets a host connect any input and any output to one buffer (unless the plug-in says
// lv2:inPlaceBroken), and a CLAP host may hand the same buffer in and out.
struct Sharing
{
    std::array<int, 4> buffer {};
    bool inputsShared() const noexcept { return buffer[0] == buffer[1]; }
    bool outputsShared() const noexcept { return buffer[2] == buffer[3]; }
    std::string name() const; // "in1=out2, in2=out1", or "separate"
};

// Every way the four ports can share buffers: the 15 partitions of the four, the
// separate buffers first.
std::vector<Sharing> everySharing();

// One block through the plug-in with its ports connected to these buffers.
using RunBlock = std::function<void (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n)>;

// `input` (two channels) through `run` in blocks, each block's input written into the
// buffers the input ports share as `sharing` says (with shared inputs both take the
// left channel) and each output port's buffer read back after the run. The left and
// right outputs as the host reads them.
juce::AudioBuffer<float> renderShared (const Sharing& sharing, const juce::AudioBuffer<float>& input, int blockSize,
                                       const RunBlock& run);

// What the ports must hold with `sharing`, from the output of separate buffers given
// the same input (its left channel on both sides where the inputs are shared): both
// outputs as with separate buffers, or, where the outputs share one buffer, the right
// output in it (the outputs written in port order).
juce::AudioBuffer<float> expectedShared (const Sharing& sharing, const juce::AudioBuffer<float>& separateOutput);

// The input a sharing plays: `input` as it is, or its left channel on both sides.
juce::AudioBuffer<float> inputFor (const Sharing& sharing, const juce::AudioBuffer<float>& input);
} // namespace VTX::test::host
