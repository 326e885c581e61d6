#pragma once

#include "ChainControls.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace VTX
{
// What the audio thread publishes for the editor: every 4th output sample of both
// channels in two rings, the smoothed stereo correlation of the output, and a counter
// that moves once per 8 blocks with signal, telling the editor a repaint is worth it;
// every output sample of both channels in two longer rings with a count of the samples
// written, for the editor's own analysis (the MONO readout and the width trace, which
// the editor computes from them: the audio thread only hands the samples on); the rate;
// the Mono Guard's smallest side gain of the last block, per width band and overall;
// and where the width bands' splits stand.
//
// One writer, the audio thread (prepare, startBlock, writeBlock), and any number of
// readers on the message thread, which get a const reference, without locks on either
// side. The write position and the correlation are stored once per processed block
// after all of its ring writes (release), so a reader that loads the position
// (acquire) sees the points up to it.
// Ring slots are relaxed atomics: a slot the writer overwrites while a paint reads it
// only shows a newer point.
class AnalysisFeed
{
public:
    static constexpr int scopeSize = 1024;
    static constexpr int fullSize = 16384; // a power of two: the count wraps onto it

    AnalysisFeed() noexcept;

    // Published to the message thread. The newest point is at (scopeWritePos - 1) mod
    // scopeSize; the correlation is -1 to +1; only changes of the counter matter.
    std::array<std::atomic<float>, scopeSize> scopeL, scopeR;
    std::atomic<int> scopeWritePos { 0 };
    std::atomic<float> correlation { 0.0f };
    std::atomic<int> scopeUpdateCounter { 0 };

    // Every output sample: sample number c of the stream (counted from construction,
    // across preparations, modulo 2^32) is in slot c mod fullSize; fullCount is the number written, stored after
    // the block's slots (release). sampleRate is the rate of the stream (0 before
    // prepare); guardGain the Mono Guard's smallest side gain in the last block (1:
    // the guard did nothing).
    std::array<std::atomic<float>, fullSize> fullL, fullR;
    std::atomic<std::uint32_t> fullCount { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<float> guardGain { 1.0f };

    // The width bands, stored once per processed block: each band's smallest side gain
    // of the Mono Guard in the block (low, mid, high; 1: it did nothing there; guardGain
    // is the smallest of them), and where the splits stand as they glide, in hertz (0
    // while the split does not run: every band then plays at width 1 and the guard is
    // off). Low/Mid here is the lower of Low/Mid and Mid/High, as the split has it.
    std::array<std::atomic<float>, 3> bandGuardGain { { 1.0f, 1.0f, 1.0f } };
    std::atomic<float> lowMidEdgeHz { 0.0f }, midHighEdgeHz { 0.0f };

    // Writer side: audio thread only (prepare never overlaps a block).

    // Restarts the decimation, the accumulators and the counter for a new rate; the
    // rings, the write position and the correlation keep what they show until the next
    // processed block overwrites them.
    void prepare (double sampleRate) noexcept;

    // The accumulators the chain's sample loop carries through a block.
    ChainTaps startBlock() const noexcept;

    // The block's output as written to the host, and the accumulators after it: ring
    // points on every 4th sample of the continuous stream, then the publication.
    void writeBlock (const float* left, const float* right, int numSamples, const ChainTaps& taps) noexcept;

private:
    // Writer state.
    int scopeIndex = 0;
    std::uint32_t scopeSampleCounter = 0; // only its value modulo 4 matters
    std::uint32_t fullWritten = 0;
    float corrLL = 0.0f, corrRR = 0.0f, corrLR = 0.0f;
    float corrCoeff = 0.999f; // pole of the 300 ms correlation smoothers
    int scopeBlockCount = 0;
};
} // namespace VTX
