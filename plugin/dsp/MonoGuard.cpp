#include "MonoGuard.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace VTX
{
namespace
{
// Followers below this (about -300 dB) are silence: they start afresh with the sound.
constexpr double silentEnergy = 1.0e-30;

// The chain writes outputs below this magnitude as exact zeros; the guard keeps that.
constexpr float flushBelow = 1.0e-7f;

inline float flushed (double x) noexcept
{
    const auto f = (float) x;
    return std::fabs (f) < flushBelow ? 0.0f : f;
}
} // namespace

void MonoGuard::prepare (double sampleRate, bool on) noexcept
{
    const double fs = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    const double chunkSeconds = (double) chunkSamples / fs;
    follow = chunkSeconds / (followSeconds + chunkSeconds);
    attackStep = 1.0 / (attackSeconds * fs);
    releaseStep = 1.0 / (releaseSeconds * fs);
    switchStep = 1.0 / (switchSeconds * fs);
    reset (on);
}

void MonoGuard::reset (bool on) noexcept
{
    amount = target = on ? 1.0 : 0.0;
    pause();
    lowest = 1.0;
}

void MonoGuard::pause() noexcept
{
    amount = target;
    midFollower = sideFollower = 0.0;
    fresh = true;
    gain = rampTo = 1.0;
    gainStep = 0.0;
    position = 0;
    for (auto& row : sums)
        std::fill (std::begin (row), std::end (row), 0.0);
}

void MonoGuard::endOfChunk (bool holdFollowers) noexcept
{
    const double em = ((sums[0][0] + sums[0][1]) + (sums[0][2] + sums[0][3])) / (double) chunkSamples;
    const double es = ((sums[1][0] + sums[1][1]) + (sums[1][2] + sums[1][3])) / (double) chunkSamples;
    for (auto& row : sums)
        std::fill (std::begin (row), std::end (row), 0.0);
    position = 0;

    if (! holdFollowers && std::isfinite (em) && std::isfinite (es))
    {
        if (fresh)
        {
            if (em + es > 0.0)
            {
                midFollower = em;
                sideFollower = es;
                fresh = false;
            }
        }
        else
        {
            midFollower += follow * (em - midFollower);
            sideFollower += follow * (es - sideFollower);
            if (sideFollower < silentEnergy && midFollower < silentEnergy)
            {
                midFollower = sideFollower = 0.0;
                fresh = true;
            }
        }
    }

    // Exactly 1 whenever the side is within the mid.
    double aim = 1.0;
    if (! fresh && sideFollower > midFollower)
        aim = std::sqrt (midFollower / sideFollower);

    // Down by at most the attack's ramp, up by at most the release's.
    const double from = rampTo;
    const double to = aim < from ? std::max (aim, from - attackStep * (double) chunkSamples)
                                 : std::min (aim, from + releaseStep * (double) chunkSamples);
    gain = from;
    rampTo = to;
    gainStep = (to - from) / (double) chunkSamples;
}

namespace
{
// The kernel's analysis accumulators (ChainKernelLanes.inl, TapState::add), the same
// arithmetic in the same order.
struct Taps
{
    float peak, ll, rr, lr, pole, k;

    explicit Taps (const ChainTaps& t) noexcept
        : peak (t.peak), ll (t.corrLL), rr (t.corrRR), lr (t.corrLR), pole (t.corrCoeff), k (1.0f - t.corrCoeff) {}

    void add (float outL, float outR) noexcept
    {
        const float a = std::fabs (outL), b = std::fabs (outR);
        const float larger = a < b ? b : a;
        peak = peak < larger ? larger : peak;
        ll = pole * ll + k * outL * outL;
        rr = pole * rr + k * outR * outR;
        lr = pole * lr + k * outL * outR;
    }

    // Samples [from, to) of the run, on local copies the compiler keeps in registers.
    void addRange (const float* left, const float* right, int from, int to) noexcept
    {
        Taps local = *this;
        for (int i = from; i < to; ++i)
            local.add (left[i], right[i]);
        *this = local;
    }

    void storeTo (ChainTaps& t) const noexcept
    {
        t.peak = peak;
        t.corrLL = ll;
        t.corrRR = rr;
        t.corrLR = lr;
    }
};

// Whether a chunk's samples have no bypass crossfade and no Delta: a weight of 1.
inline bool plainChunk (const float* bypass, const float* delta) noexcept
{
    for (int k = 0; k < MonoGuard::chunkSamples; ++k)
        if (bypass[k] != 0.0f || delta[k] != 0.0f)
            return false;
    return true;
}
} // namespace

bool MonoGuard::process (float* left, float* right, int n, const float* bypass, const float* delta, ChainTaps* taps) noexcept
{
    bool changed = false;
    Taps tap (taps != nullptr ? *taps : ChainTaps {});
    int tapped = 0; // samples taken into tap, once a sample was changed
    const auto tapUpTo = [&] (int end) noexcept {
        tap.addRange (left, right, tapped, end);
        tapped = std::max (tapped, end);
    };
    int i = 0;
    while (i < n)
    {
        // Settled at a gain of exactly 1 with the switch at rest, at the start of a
        // chunk: the chunk is only measured (the same sums as the path below).
        if (position == 0 && n - i >= chunkSamples && gain == 1.0 && rampTo == 1.0 && amount == target)
        {
            double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0, s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            const float* l = left + i;
            const float* r = right + i;
            for (int k = 0; k < chunkSamples; k += 4)
            {
                const double a0 = (double) l[k] + (double) r[k], d0 = (double) l[k] - (double) r[k];
                const double a1 = (double) l[k + 1] + (double) r[k + 1], d1 = (double) l[k + 1] - (double) r[k + 1];
                const double a2 = (double) l[k + 2] + (double) r[k + 2], d2 = (double) l[k + 2] - (double) r[k + 2];
                const double a3 = (double) l[k + 3] + (double) r[k + 3], d3 = (double) l[k + 3] - (double) r[k + 3];
                m0 += a0 * a0;
                m1 += a1 * a1;
                m2 += a2 * a2;
                m3 += a3 * a3;
                s0 += d0 * d0;
                s1 += d1 * d1;
                s2 += d2 * d2;
                s3 += d3 * d3;
            }
            sums[0][0] = m0, sums[0][1] = m1, sums[0][2] = m2, sums[0][3] = m3;
            sums[1][0] = s0, sums[1][1] = s1, sums[1][2] = s2, sums[1][3] = s3;
            i += chunkSamples;
            endOfChunk (delta[i - 1] > 0.0f);
            continue;
        }

        // Acting on a whole chunk with the switch on and settled, no bypass crossfade
        // and no Delta: the path below, sample for sample the same arithmetic, in one
        // tight loop.
        if (position == 0 && n - i >= chunkSamples && amount == 1.0 && target == 1.0 && plainChunk (bypass + i, delta + i))
        {
            double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0, s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            double* const mids[4] = { &m0, &m1, &m2, &m3 };
            double* const sides[4] = { &s0, &s1, &s2, &s3 };
            for (int j = 0; j < chunkSamples; ++j)
            {
                const double l = left[i + j], r = right[i + j];
                const double m = l + r, s = l - r;
                *mids[j & 3] += m * m;
                *sides[j & 3] += s * s;
                const double g = j == chunkSamples - 1 ? rampTo : gain + gainStep * (double) (j + 1);
                if (g != 1.0)
                {
                    const double weight = 1.0;
                    const double applied = 1.0 - weight * (1.0 - g);
                    if (applied != 1.0)
                    {
                        left[i + j] = flushed (0.5 * m + applied * (0.5 * s));
                        right[i + j] = flushed (0.5 * m - applied * (0.5 * s));
                        lowest = std::min (lowest, applied);
                        changed = true;
                    }
                }
            }
            if (changed && taps != nullptr)
                tapUpTo (i + chunkSamples);
            sums[0][0] = m0, sums[0][1] = m1, sums[0][2] = m2, sums[0][3] = m3;
            sums[1][0] = s0, sums[1][1] = s1, sums[1][2] = s2, sums[1][3] = s3;
            i += chunkSamples;
            endOfChunk (false);
            continue;
        }

        if (amount != target)
            amount = target > amount ? std::min (target, amount + switchStep) : std::max (target, amount - switchStep);

        const double l = left[i], r = right[i];
        const double m = l + r, s = l - r;
        sums[0][position & 3] += m * m;
        sums[1][position & 3] += s * s;
        ++position;

        // This sample's gain on the chunk's straight line, landing exactly on its end.
        const double g = position == chunkSamples ? rampTo : gain + gainStep * (double) position;
        if (g != 1.0)
        {
            const double weight = amount * (1.0 - (double) bypass[i]) * (1.0 - (double) delta[i]);
            const double applied = 1.0 - weight * (1.0 - g);
            if (applied != 1.0)
            {
                left[i] = flushed (0.5 * m + applied * (0.5 * s));
                right[i] = flushed (0.5 * m - applied * (0.5 * s));
                lowest = std::min (lowest, applied);
                changed = true;
            }
        }
        // Once a sample changed, every sample is taken into the accumulators as it goes.
        if (changed && taps != nullptr)
            tapUpTo (i + 1);

        if (position == chunkSamples)
            endOfChunk (delta[i] > 0.0f);
        ++i;
    }

    if (changed && taps != nullptr)
    {
        tapUpTo (n);
        tap.storeTo (*taps);
    }

    // Off and settled: the next switch-on starts afresh.
    if (amount == 0.0 && target == 0.0)
        pause();
    return changed;
}
} // namespace VTX
