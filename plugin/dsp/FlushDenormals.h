#pragma once

#include <xmmintrin.h>

namespace VTX
{
// Flush-to-zero and denormals-are-zero for the current thread while in scope, as the
// sample loop needs them: denormal samples or filter states would slow it down many
// times over, and the rendering must not depend on the mode the caller happens to run
// in. The previous mode comes back at the end of the scope.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | flushBits); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    static constexpr unsigned int flushBits = 0x8040; // MXCSR flush-to-zero | denormals-are-zero
    unsigned int saved;
};
} // namespace VTX
