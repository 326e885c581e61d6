#include "ClientProcessor.h"

#include "InPlaceInputs.h"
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
    // The processor's timers (the parameter tree's among them) end while the message
    // thread runs none of them: a host that ends the instance on a thread of its own
    // while no editor is open (the framework's own message thread then runs the timers)
    // would otherwise free a timer in the middle of its callback. On the message thread
    // itself the lock is taken at once.
    const juce::MessageManagerLock lock;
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

    // The chain works in place on the outputs, and a host may connect any input and any
    // output to one buffer (LV2 lets it, CLAP hosts process in place): see InPlaceInputs.h.
    if (outLeft == outRight)
    {
        // Both outputs in one buffer: it ends up holding the right output, as if the
        // left had been written first; the left plays into scratch room of its own.
        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (numSamples - done, (int) sharedOutputScratch.size());
            const auto at = [done] (const float* channel) { return channel != nullptr ? channel + done : nullptr; };
            bringInput (at (inLeft), sharedOutputScratch.data(), n); // read before the shared buffer is written
            bringInput (at (inRight), outRight + done, n);
            widener->processChain (sharedOutputScratch.data(), outRight + done, n, hostParameters->values());
            done += n;
        }
        return;
    }

    bringInputsToOutputs (inLeft, inRight, outLeft, outRight, numSamples);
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
