/*
 * Keeps the newest samples of two channels in a ring that prepare sizes; until then write does
 * nothing.
 */
#include "InputHistory.h"

#include <cstring>

namespace VTX
{
void InputHistory::prepare (int samples)
{
    const auto size = (std::size_t) std::max (1, samples);
    left.assign (size, 0.0f);
    right.assign (size, 0.0f);
    clear();
}

void InputHistory::write (const float* l, const float* r, int n) noexcept
{
    const int size = capacity();
    if (size == 0 || n <= 0)
        return;
    // Counted before n is trimmed; comparing with the room left avoids overflowing filled + n.
    filled += std::min (size - filled, n);
    if (n >= size)
    {
        // Only the newest `size` samples stay.
        l += n - size;
        r += n - size;
        n = size;
    }
    while (n > 0)
    {
        // With size 8, writePos 6 and n 5, the pieces are 2 and 3, leaving writePos at 3.
        const int piece = std::min (n, size - writePos);
        std::memcpy (left.data() + writePos, l, sizeof (float) * (std::size_t) piece);
        std::memcpy (right.data() + writePos, r, sizeof (float) * (std::size_t) piece);
        writePos = (writePos + piece) % size;
        l += piece;
        r += piece;
        n -= piece;
    }
}
} // namespace VTX
