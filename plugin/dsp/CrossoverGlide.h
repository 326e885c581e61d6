#pragma once

namespace VTX
{
// How the crossover's frequency follows Mono Maker. Audio thread only.
//
// The frequency glides on a log scale at a rate proportional to itself: at most one
// octave per `periodsPerOctave` periods of the frequency it stands at, upwards and
// downwards alike. A crossover filter's time constants scale with 1 / frequency, so
// this keeps every move equally slow for the filter wherever it happens and at every
// sample rate, and the sum of the bands stays the crossover's all-pass while it moves.
// (A glide of fixed duration cannot: crossing a low frequency quickly releases or
// stores the energy held in the sections' states and the output swells or dips.)
// From 500 Hz down to 20 Hz takes about 2.2 s, from 120 Hz to 100 Hz about 80 ms.
//
// The glide moves on a grid of `stepSamples` samples that runs on across blocks, so
// the output does not depend on where the host cuts them. At every grid point the
// frequency takes one step and the crossover computes fresh coefficients from it;
// between grid points its coefficients stay. A step is
//     f' = min (target, f x 2^(f x stepSamples / (periodsPerOctave x rate)))   upwards,
//     f' = max (target, f / 2^(f x stepSamples / (periodsPerOctave x rate)))   downwards,
// in double precision, so the last step lands exactly on the target and settled
// settings use exactly the coefficients of the target frequency.
//
// A new target within `deadBandHz` of a settled frequency is not followed: a host
// that re-sends a value with rounding noise does not move the filters.
class CrossoverGlide
{
public:
    static constexpr int stepSamples = 16;
    static constexpr double periodsPerOctave = 32.0;
    static constexpr double deadBandHz = 0.5;

    // Settles on frequencyHz; the grid restarts.
    void reset (double sampleRate, double frequencyHz) noexcept;

    void setTarget (double frequencyHz) noexcept;

    // At a grid point: one step towards the target. True when the frequency moved.
    bool step() noexcept;

    // Advances the grid by numSamples processed samples.
    void advance (int numSamples) noexcept { phase = (phase + numSamples % stepSamples) % stepSamples; }

    bool atGridPoint() const noexcept { return phase == 0; }
    int samplesToGridPoint() const noexcept { return stepSamples - phase; }
    bool isGliding() const noexcept { return frequency != target; }
    double getFrequency() const noexcept { return frequency; }
    double getTarget() const noexcept { return target; }

private:
    double rate = 44100.0;
    double frequency = 120.0, target = 120.0;
    int phase = 0; // samples since the last grid point
};
} // namespace VTX
