/*
 * Lists the ways four audio ports can share buffers, plays a signal through a callback wired that
 * way, and derives what should come out. A test takes each case from everySharing and compares
 * renderShared with expectedShared. The separate output passed to expectedShared must come from
 * inputFor's signal, because renderShared plays that one.
 */
#include "SharedBuffers.h"

namespace VTX::test::host
{
std::string Sharing::name() const
{
    static const char* const ports[] = { "in1", "in2", "out1", "out2" };
    std::string text;
    // Names each equal pair, so three ports on one buffer give three entries: { 0, 0, 0, 1 } reads
    // "in1=in2, in1=out1, in2=out1".
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (buffer[(size_t) a] == buffer[(size_t) b])
                text += (text.empty() ? "" : ", ") + std::string (ports[a]) + "=" + ports[b];
    return text.empty() ? "separate" : text;
}

std::vector<Sharing> everySharing()
{
    // Restricted growth strings: each port takes a buffer already used or the next new one.
    std::vector<Sharing> all;
    Sharing s;
    // `used` counts the buffers taken so far. After ports on 0 and 1 it is 2, so the next port
    // tries 2, 1 and 0.
    std::function<void (int, int)> place = [&] (int port, int used) {
        if (port == 4)
        {
            all.push_back (s);
            return;
        }
        for (int b = used; b >= 0; --b) // the new buffer first: separate buffers lead
        {
            s.buffer[(size_t) port] = b;
            // Reusing a buffer leaves the count as it was; taking the new one raises it by one.
            place (port + 1, std::max (used, b + 1));
        }
    };
    place (0, 0);
    return all;
}

juce::AudioBuffer<float> inputFor (const Sharing& sharing, const juce::AudioBuffer<float>& input)
{
    auto in = input;
    if (sharing.inputsShared())
        in.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    return in;
}

juce::AudioBuffer<float> renderShared (const Sharing& sharing, const juce::AudioBuffer<float>& input, int blockSize,
                                       const RunBlock& run)
{
    // With shared inputs the second channel's copy lands on the first, so both must already be
    // equal.
    const auto in = inputFor (sharing, input);
    juce::AudioBuffer<float> out (2, in.getNumSamples());
    // Four buffers, filled with a value no output holds so that an output left
    // unwritten shows.
    juce::AudioBuffer<float> buffers (4, blockSize);
    for (int start = 0; start < in.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, in.getNumSamples() - start);
        // Refilled for each block, or the previous block's output could pass for this one's.
        for (int b = 0; b < 4; ++b)
            juce::FloatVectorOperations::fill (buffers.getWritePointer (b), 1234.5f, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            buffers.copyFrom (sharing.buffer[(size_t) ch], 0, in, ch, start, n);
        const auto at = [&] (int port) { return buffers.getWritePointer (sharing.buffer[(size_t) port]); };
        run (at (0), at (1), at (2), at (3), n);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, buffers, sharing.buffer[(size_t) ch + 2], 0, n);
    }
    return out;
}

juce::AudioBuffer<float> expectedShared (const Sharing& sharing, const juce::AudioBuffer<float>& separateOutput)
{
    auto expected = separateOutput;
    // The right output is written last, so the left port reads it too.
    if (sharing.outputsShared())
        expected.copyFrom (0, 0, separateOutput, 1, 0, separateOutput.getNumSamples());
    return expected;
}
} // namespace VTX::test::host
