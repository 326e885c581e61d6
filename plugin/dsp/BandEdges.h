#pragma once

#include "BandSplit.h"

#include <array>

namespace VTX
{
// Where the two splits of the width bands stand, and whether the split runs at all.
// Audio thread only.
//
// A split's place is its prewarped frequency omega = tan (pi f / rate), the frequency
// its sections are made for (BandSplit::setup). It moves on a log scale of omega, by
// Mono Maker's law up to 4 kHz (at most one octave per 32 periods, a step on the chain's
// 16-sample grid) and at the pace of 4 kHz above it:
//     omega' = min (target, omega x 2^(p x 16 / (32 x rate)))  upwards (max and / down),
//     p = min (rate x omega / pi, fastestHz),
// in double precision, so the last step lands exactly on the target. Below a quarter of
// the rate omega is pi f / rate within a few per cent and this is Mono Maker's law in
// hertz, held to 4 kHz's pace; near the rate's half, where a hertz moves omega ever
// further, the steps stay as small for the filters as anywhere else. (The pace of the
// frequency itself, as Mono Maker has it, steps the coefficients by 9 % every 16
// samples at 12 kHz, and a sine there swelled by 0.9 dB as a split crossed it; held to
// 4 kHz, 0.17 dB, and the glide in from the park takes 175 ms to 600 Hz at 48 kHz.)
//
// - While every band plays at a width of exactly 1 and the Mono Guard is off, the
//   split does not run (the chain's output is then exactly what it was without the
//   bands), and both splits stand parked at omega = parkOmega (99.97 % of the rate's
//   half), where the split's all-pass is as good as no filter at all (0.3 degrees at
//   16 kHz at 48 kHz).
// - When it is needed it starts there, on cleared state, fades in from the plain sound
//   over `fadeSamples` (the parked split and the plain sound differ by that fraction
//   of a degree, so nothing notches), and then glides to its settings: the all-pass
//   comes in as a gliding split, never as a crossfade between the sound and its
//   all-passed copy (which would notch at the crossover frequencies while it runs).
//   Until both have landed (`landed`) the bands' widths wait at 1, and the guard off.
// - When it is no longer needed both glide back to the park, the split fades out to
//   the plain sound there, and it stops.
// - Low/Mid glides to the lower of Low/Mid and Mid/High: a Low/Mid at or above
//   Mid/High leaves the mid band empty. Both stay at or below `highestFraction` x the
//   rate (at low rates 16 kHz is out of reach), as the air split does.
class BandEdges
{
public:
    static constexpr double highestFraction = 0.45;
    static constexpr double parkOmega = 2048.0;
    static constexpr double fastestHz = 4000.0;
    static constexpr int stepSamples = 16;
    static constexpr double periodsPerOctave = 32.0;
    static constexpr double deadBandHz = 0.5;
    static constexpr int fadeSamples = 256;

    // Settled: on the settings when the split is needed, else parked and stopped.
    void reset (double sampleRate, double lowMidHz, double midHighHz, bool needed) noexcept;

    // Once per block: the parameters' values, and whether a band needs the split (a
    // band width not settled at 1, or the Mono Guard on or fading). Answers true when
    // the split starts with this block: the caller clears its state and sets it up at
    // the park at once.
    bool setTargets (double lowMidHz, double midHighHz, bool needed) noexcept;

    // At a grid point of the chain's 16-sample grid: one step of each split that moves
    // (not while it fades). True when either moved.
    bool step() noexcept;

    // Whether a grid point ahead may still step: gliding, or fading in (it glides next).
    bool mayStep() const noexcept { return phase == Phase::fadingIn || (phase == Phase::running && gliding()); }

    // On every sample the chain processes, after that sample's grid step: the weight of
    // the split's output against the plain sound for the sample (0 to 1). It moves the
    // fade on, and starts the fade out once the split stands parked and is not needed.
    double advanceFade() noexcept;

    // Whether advanceFade would change nothing and answer fadeAmount() on every sample
    // until the next grid step: running and not about to fade out, or stopped.
    bool fadeStands() const noexcept
    {
        return phase == Phase::stopped
               || (phase == Phase::running && (isNeeded || lowMid.omega != parkOmega || midHigh.omega != parkOmega));
    }

    bool running() const noexcept { return phase != Phase::stopped; }
    // Running, faded in and arrived on the settings since it started (the widths may move).
    bool landed() const noexcept { return hasLanded; }
    double fadeAmount() const noexcept { return (double) fadePosition / (double) fadeSamples; }
    bool gliding() const noexcept { return lowMid.isGliding() || midHigh.isGliding(); }
    // Nothing left to move: stopped, or landed on the settings, needed and still.
    bool isSettled() const noexcept
    {
        return phase == Phase::stopped || (phase == Phase::running && hasLanded && isNeeded && ! gliding());
    }
    double lowMidOmega() const noexcept { return lowMid.omega; }
    double midHighOmega() const noexcept { return midHigh.omega; }

    // The prewarped frequency of hz at the rate.
    static double omegaOf (double sampleRate, double hz) noexcept;

private:
    struct Glide
    {
        double omega = 1.0, target = 1.0;
        double targetHz = 0.0; // the setting the target stands for (0: the park)
        bool isGliding() const noexcept { return omega != target; }
        void setTarget (double hz, double omegaForHz) noexcept;
        bool step (double rate) noexcept;
    };

    double targetOmega (double hz) const noexcept;

    enum class Phase
    {
        stopped,
        fadingIn,
        running,
        fadingOut
    };

    double rate = 44100.0;
    Glide lowMid, midHigh;
    Phase phase = Phase::stopped;
    int fadePosition = 0; // samples of the fade in done: fadeSamples while running
    bool isNeeded = false, hasLanded = false;
};

// Which bands are empty for these settings: the low band when Low/Mid is at or below
// Mono Maker, the mid band when Low/Mid is at or above Mid/High.
struct EmptyBands
{
    bool low = false, mid = false;
};

EmptyBands emptyBands (float monoHz, float lowMidHz, float midHighHz) noexcept;

// The widths the bands glide to: each its own, an empty band that of the band above it
// (the low band's that of the mid band, or of the high band when the mid band is empty
// too), so the split is then two bands and the empty band's width changes nothing.
std::array<float, numWidthBands> bandWidthTargets (const std::array<float, numWidthBands>& widths,
                                                   EmptyBands empty) noexcept;
} // namespace VTX
