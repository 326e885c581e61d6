#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VTX::clap
{
// When the plug-in tells the host it needs no more processing (CLAP_PROCESS_SLEEP, "until
// the next event or variation in audio input"), and what the block that wakes it does.
//
// It sleeps once every sample in and out has been exactly 0 for holdSeconds with the
// chain at rest (ClientProcessor::isAtRest): then nothing of its own still moves and
// silence in gives silence out. The hold is longer than the tail (0.1 s) and than the
// editor's 300 ms MONO window, so a window left open over a sleep shows the silence it
// slept on, and brief gaps between notes do not put it to sleep and wake it again.
//
// The first block with sound after a sleep starts the sound's memory afresh
// (ClientProcessor::restartAfterSilence): what the filters and the Mono Guard held was
// below anything the output could show, and a host that woke the plug-in after
// skipping blocks (or after a flush changed values meanwhile) must hear the sound as
// it starts from silence, not a state stood still. The value smoothers then start on
// their targets, as they would have reached them over the silence.
//
// A host that calls process on anyway gets the same answer every quiet block, and
// ordinary processing. Audio thread only.
class SleepWatch
{
public:
    static constexpr double holdSeconds = 0.5;

    void prepare (double sampleRate) noexcept
    {
        hold = (std::uint64_t) std::ceil (holdSeconds * sampleRate);
        reset();
    }

    void reset() noexcept
    {
        quietSamples = 0;
        asleep = false;
    }

    // Before a block: whether this block wakes the plug-in from a sleep.
    bool wakes (bool inputSilent) noexcept
    {
        if (! asleep || inputSilent)
            return false;
        reset();
        return true;
    }

    // After a block: whether the plug-in may sleep now. `quiet`: silent in, silent out,
    // the chain at rest.
    bool sleepsAfter (bool quiet, std::uint32_t frames) noexcept
    {
        // At most the hold: no overflow, however long the silence.
        quietSamples = quiet ? std::min (quietSamples + frames, hold) : 0;
        asleep = quietSamples >= hold;
        return asleep;
    }

private:
    std::uint64_t hold = 22050, quietSamples = 0;
    bool asleep = false;
};

// Whether a channel of a host's buffer holds only zeros: a missing channel does, and a
// channel the host marks constant holds its first sample throughout.
inline bool isSilent (const float* channel, std::uint32_t frames, bool constant) noexcept
{
    if (channel == nullptr || frames == 0)
        return true;
    if (constant)
        return channel[0] == 0.0f;
    for (std::uint32_t i = 0; i < frames; ++i)
        if (channel[i] != 0.0f)
            return false;
    return true;
}
} // namespace VTX::clap
