#pragma once

#include <algorithm>
#include <vector>

namespace VTX
{
// The chain's most recent input samples, both channels, in a ring: what filters that
// (re)start need to run over first, so that they start in the state they would have
// had, had they run all along. Sized in prepare (not on the audio thread); writing and
// reading never allocate.
class InputHistory
{
public:
    // Room for `samples` samples per channel (at least 1), empty.
    void prepare (int samples);

    // Empty again (a reset: nothing was played before).
    void clear() noexcept
    {
        writePos = 0;
        filled = 0;
    }

    int capacity() const noexcept { return (int) left.size(); }

    // How many samples it holds: all written since clear(), at most capacity().
    int available() const noexcept { return filled; }

    void write (const float* l, const float* r, int n) noexcept;

    // Calls visit (left, right, count) on the newest `n` samples (at most available()),
    // oldest first, in one or two contiguous pieces.
    template <typename Visit>
    void visitNewest (int n, Visit&& visit) const noexcept
    {
        n = std::clamp (n, 0, filled);
        const int size = capacity();
        int start = writePos - n;
        if (start < 0)
            start += size;
        const int first = std::min (n, size - start);
        if (first > 0)
            visit (left.data() + start, right.data() + start, first);
        if (n > first)
            visit (left.data(), right.data(), n - first);
    }

private:
    std::vector<float> left, right;
    int writePos = 0; // where the next sample goes
    int filled = 0;
};
} // namespace VTX
