#include "ClientProcessor.h"

#include "PluginProcessor.h"
#include "WindowManagerAtoms.h"

#include <algorithm>
#include <limits>

namespace VTX
{
ClientProcessor::WindowManagerAtomsFirst::WindowManagerAtomsFirst()
{
    internWindowManagerAtoms();
}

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

    // The chain works in place on the output; an input that is a different buffer is
    // copied there first (an output may be an input, or even the other one's input).
    const auto bring = [numSamples] (const float* in, float* out) {
        if (in == nullptr)
            std::fill (out, out + numSamples, 0.0f);
        else if (in != out)
            std::copy (in, in + numSamples, out);
    };
    if (inRight == outLeft && inLeft != outLeft)
    {
        // The right input lives where the left output goes: move it first.
        bring (inRight, outRight);
        bring (inLeft, outLeft);
    }
    else
    {
        bring (inLeft, outLeft);
        bring (inRight, outRight);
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

bool ClientProcessor::restoreState (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return false;
    // Values the host set and the processor has not seen yet must not overwrite the
    // restored ones later.
    hostParameters->updateProcessor();
    return widener->restoreState (data, (int) size);
}
} // namespace VTX
