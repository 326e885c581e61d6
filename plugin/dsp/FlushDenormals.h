#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#elif ! defined(__aarch64__)
#error "ScopedFlushDenormals knows the flush-to-zero control of x86-64 (MXCSR) and aarch64 (FPCR) only"
#endif

namespace VTX
{
// Flush-to-zero and denormals-are-zero for the current thread while in scope, as the
// sample loop needs them: denormal samples or filter states would slow it down many
// times over, and the rendering must not depend on the mode the caller happens to run
// in. The previous mode comes back at the end of the scope.
#if defined(__x86_64__) || defined(__i386__)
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
#else
// On aarch64 one bit of FPCR does both: with FZ set, denormal operands count as zero
// and denormal results are written as zero, in scalar and NEON arithmetic alike.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept : saved (read()) { write (saved | flushBits); }
    ~ScopedFlushDenormals() { write (saved); }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    static constexpr unsigned long long flushBits = 1ull << 24; // FPCR.FZ

    static unsigned long long read() noexcept
    {
        unsigned long long fpcr;
        asm volatile ("mrs %0, fpcr" : "=r"(fpcr));
        return fpcr;
    }
    static void write (unsigned long long fpcr) noexcept { asm volatile ("msr fpcr, %0" : : "r"(fpcr)); }

    unsigned long long saved;
};
#endif
} // namespace VTX
