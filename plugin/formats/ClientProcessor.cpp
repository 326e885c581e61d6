#include "ClientProcessor.h"

#include "PluginProcessor.h"

#include <algorithm>
#include <limits>

namespace VTX
{
ClientProcessor::ClientProcessor()
    : widener (std::make_unique<WidenerProcessor>()),
      hostParameters (std::make_unique<HostParameters> (*widener))
{
}

ClientProcessor::~ClientProcessor()
{
    // The parameters stop listening before the processor and its parameters end.
    hostParameters.reset();
    widener.reset();
}

void ClientProcessor::prepare (double sampleRate, int maximumBlockSize)
{
    widener->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    widener->prepareChain (sampleRate, hostParameters->values());
}

void ClientProcessor::reset() noexcept
{
    widener->resetChain (hostParameters->values());
}

bool ClientProcessor::isAtRest() const noexcept
{
    return widener->isChainAtRest();
}

void ClientProcessor::restartAfterSilence() noexcept
{
    widener->restartChainSound (hostParameters->values());
}

void ClientProcessor::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               int numSamples) noexcept
{
    if (outLeft == nullptr || outRight == nullptr || numSamples <= 0)
        return;

    // The chain works in place on the output. A host may connect any input and any
    // output to one buffer (LV2 lets it, CLAP hosts process in place): each input is
    // brought to its output so that no input is overwritten before it is read. With
    // separate buffers, or in place, this costs the pointer comparisons.
    const auto bring = [] (const float* in, float* out, int n) {
        if (in == nullptr)
            std::fill (out, out + n, 0.0f);
        else if (in != out)
            std::copy (in, in + n, out);
    };

    if (outLeft == outRight)
    {
        // Both outputs in one buffer: it ends up holding the right output, as if the
        // left had been written first; the left plays into scratch room of its own.
        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (numSamples - done, (int) sharedOutputScratch.size());
            const auto at = [done] (const float* channel) { return channel != nullptr ? channel + done : nullptr; };
            bring (at (inLeft), sharedOutputScratch.data(), n); // read before the shared buffer is written
            bring (at (inRight), outRight + done, n);
            widener->processChain (sharedOutputScratch.data(), outRight + done, n, hostParameters->values());
            done += n;
        }
        return;
    }

    if (inLeft == outRight && inRight == outLeft)
    {
        // The inputs crossed over the outputs: each input already lies in the other
        // output's buffer.
        std::swap_ranges (outLeft, outLeft + numSamples, outRight);
    }
    else if (inRight == outLeft)
    {
        // The right input lives where the left output goes: move it first.
        bring (inRight, outRight, numSamples);
        bring (inLeft, outLeft, numSamples);
    }
    else
    {
        // The left input may live where the right output goes: it moves first.
        bring (inLeft, outLeft, numSamples);
        bring (inRight, outRight, numSamples);
    }

    widener->processChain (outLeft, outRight, numSamples, hostParameters->values());
}

juce::MemoryBlock ClientProcessor::saveState()
{
    hostParameters->updateProcessor();
    juce::MemoryBlock block;
    widener->getStateInformation (block);
    return block;
}

bool ClientProcessor::restoreState (const void* data, size_t size, hostState::Take take)
{
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return false;
    // Values the host set and the processor has not seen yet must not overwrite the
    // restored ones later.
    hostParameters->updateProcessor();
    return widener->restoreState (data, (int) size, take);
}
} // namespace VTX
