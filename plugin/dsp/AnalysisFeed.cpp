#include "AnalysisFeed.h"

#include <algorithm>
#include <cmath>

namespace VTX
{
namespace
{
constexpr int scopeDecimation = 4;          // a ring point every 4th output sample
constexpr double correlationSeconds = 0.3;  // time constant of the correlation smoothers
constexpr float scopePeakThreshold = 1e-4f; // -80 dBFS: quieter blocks do not ask for a repaint
constexpr int scopeBlocksPerUpdate = 8;
} // namespace

AnalysisFeed::AnalysisFeed() noexcept
{
    for (int i = 0; i < scopeSize; ++i)
    {
        scopeL[(std::size_t) i].store (0.0f, std::memory_order_relaxed);
        scopeR[(std::size_t) i].store (0.0f, std::memory_order_relaxed);
    }
    for (int i = 0; i < fullSize; ++i)
    {
        fullL[(std::size_t) i].store (0.0f, std::memory_order_relaxed);
        fullR[(std::size_t) i].store (0.0f, std::memory_order_relaxed);
    }
}

void AnalysisFeed::prepare (double rate) noexcept
{
    sampleRate.store (rate, std::memory_order_relaxed);
    guardGain.store (1.0f, std::memory_order_relaxed);
    for (auto& g : bandGuardGain)
        g.store (1.0f, std::memory_order_relaxed);
    scopeSampleCounter = 0;
    scopeIndex = 0;
    corrLL = corrRR = corrLR = 0.0f;
    scopeBlockCount = 0;
    scopeUpdateCounter.store (0, std::memory_order_release);
    corrCoeff = (float) std::exp (-1.0 / (correlationSeconds * rate));
}

ChainTaps AnalysisFeed::startBlock() const noexcept
{
    return { 0.0f, corrLL, corrRR, corrLR, corrCoeff };
}

void AnalysisFeed::writeBlock (const float* left, const float* right, int numSamples, const ChainTaps& taps) noexcept
{
    // Every 4th sample of the continuous output stream, wherever the host cuts its blocks.
    // The positions are kept in locals: the compiler reloads members after every atomic
    // store.
    const int first = (int) ((scopeDecimation - (scopeSampleCounter % scopeDecimation)) % scopeDecimation);
    int index = scopeIndex;
    for (int i = first; i < numSamples; i += scopeDecimation)
    {
        scopeL[(std::size_t) index].store (left[i], std::memory_order_relaxed);
        scopeR[(std::size_t) index].store (right[i], std::memory_order_relaxed);
        index = index + 1 == scopeSize ? 0 : index + 1;
    }
    scopeIndex = index;
    scopeSampleCounter += (std::uint32_t) numSamples;

    // Into the full-rate rings in pieces that do not wrap.
    for (int done = 0; done < numSamples;)
    {
        const int slot = (int) ((fullWritten + (std::uint32_t) done) & (std::uint32_t) (fullSize - 1));
        const int piece = std::min (numSamples - done, fullSize - slot);
        auto* toL = fullL.data() + slot;
        auto* toR = fullR.data() + slot;
        const float* fromL = left + done;
        const float* fromR = right + done;
        for (int i = 0; i < piece; ++i)
        {
            toL[i].store (fromL[i], std::memory_order_relaxed);
            toR[i].store (fromR[i], std::memory_order_relaxed);
        }
        done += piece;
    }
    fullWritten += (std::uint32_t) numSamples;
    fullCount.store (fullWritten, std::memory_order_release);

    scopeWritePos.store (scopeIndex, std::memory_order_release);

    corrLL = taps.corrLL;
    corrRR = taps.corrRR;
    corrLR = taps.corrLR;

    // Outputs near the float limit can overflow the accumulators, which would then
    // never recover; they start again from silence instead.
    if (! (std::isfinite (corrLL) && std::isfinite (corrRR) && std::isfinite (corrLR)))
        corrLL = corrRR = corrLR = 0.0f;

    const float d = std::sqrt (corrLL * corrRR);
    correlation.store (d > 1e-9f ? std::clamp (corrLR / d, -1.0f, 1.0f) : 0.0f, std::memory_order_release);

    if (taps.peak > scopePeakThreshold && ++scopeBlockCount >= scopeBlocksPerUpdate)
    {
        scopeBlockCount = 0;
        scopeUpdateCounter.fetch_add (1, std::memory_order_release);
    }
}
} // namespace VTX
