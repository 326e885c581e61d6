#pragma once

// The width bands seen from outside, shared by the chain's own tests and the tests that
// run each edition through a host: material of tones at the bands' centres, what the
// output makes of each band's side, and the verdict on the output while a split moves.

#include "MonoMakerMoves.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VTX::test::bands
{
// The bands' geometric centres at the default settings (Mono Maker 120 Hz, Low/Mid
// 600 Hz, Mid/High 4 kHz, 20 kHz above), whole hertz: a second holds whole periods.
constexpr double centres[3] = { 268.0, 1549.0, 8944.0 };

// A hard-left source (the right channel silent), a tone at each centre: its mid and
// side are equal at every frequency, so the output's side over its mid at a centre is
// what the bands made of the side there.
inline moves::Signal hardLeftTones (double rate, double seconds)
{
    const int n = (int) (seconds * rate);
    moves::Signal s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n, 0.0f) };
    for (int i = 0; i < n; ++i)
    {
        double x = 0.0;
        for (double hz : centres)
            x += 0.2 * std::sin (6.283185307179586 * hz * i / rate);
        s.left[(size_t) i] = (float) x;
    }
    return s;
}

// The output's side over its mid at `hz`, in dB, over its last second (by projection,
// exact for whole periods).
inline double sideOverMidDb (const moves::Signal& out, double hz, double rate)
{
    const int n = (int) rate, from = (int) out.left.size() - n;
    double ms = 0.0, mc = 0.0, ss = 0.0, sc = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double m = 0.5 * ((double) out.left[(size_t) (from + i)] + out.right[(size_t) (from + i)]);
        const double s = 0.5 * ((double) out.left[(size_t) (from + i)] - out.right[(size_t) (from + i)]);
        const double ph = 6.283185307179586 * hz * (from + i) / rate;
        ms += m * std::sin (ph);
        mc += m * std::cos (ph);
        ss += s * std::sin (ph);
        sc += s * std::cos (ph);
    }
    return 10.0 * std::log10 ((ss * ss + sc * sc) / (ms * ms + mc * mc));
}

// The loudest and the quietest the output gets against the input, in dB, over windows
// of one period (a whole number of samples) of each channel from `from` on: a burst
// shows as the loudest above 0, a dip of mono material as its quietest below 0.
struct Excursion
{
    double loudestDb = -100.0, quietestDb = 100.0;
};

inline Excursion excursion (const moves::Signal& in, const moves::Signal& out, double sineHz, double rate, int from)
{
    const int period = (int) std::lround (rate / sineHz);
    Excursion e;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& x = ch == 0 ? in.left : in.right;
        const auto& y = ch == 0 ? out.left : out.right;
        double ex = 0.0, ey = 0.0;
        for (int i = from; i < (int) x.size(); ++i)
        {
            ex += (double) x[(size_t) i] * x[(size_t) i];
            ey += (double) y[(size_t) i] * y[(size_t) i];
            if (i - period >= from)
            {
                ex -= (double) x[(size_t) (i - period)] * x[(size_t) (i - period)];
                ey -= (double) y[(size_t) (i - period)] * y[(size_t) (i - period)];
            }
            if (i - from >= period && ex > 1.0e-12)
            {
                const double db = 10.0 * std::log10 (std::max (ey, 1.0e-30) / ex);
                e.loudestDb = std::max (e.loudestDb, db);
                e.quietestDb = std::min (e.quietestDb, db);
            }
        }
    }
    return e;
}

constexpr double allowedExcursionDb = 0.5;
} // namespace VTX::test::bands
