/*
 * Interposes on the program's heap and waiting calls so a test can tell whether code run between
 * two points allocated or could block. A CountingScope raises a flag belonging to its thread; each
 * replacement consults that flag through a note function, may add to one of two process-wide
 * totals, and then does the real work. Heap calls reach the C library by its __libc_ names, while
 * the waiting calls look up the next definition with dlsym on first use. The totals run on across
 * scopes, so a test resets them or compares before and after.
 */
#pragma once

// Counts what a thread does while it is inside the audio path: this header replaces the
// global allocation functions (operator new/delete in all forms, the malloc family) and
// the blocking pthread, semaphore and sleep entry points with versions that count the
// calls made by a thread inside a CountingScope, then pass them on to the C library.
// It defines those functions, so exactly one source file of a test program includes it.

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
// Per thread, so work done by other threads while one is inside a scope leaves the totals alone.
thread_local bool insideProcessing = false;
// Releases count here as well as requests: free and delete also go through noteAllocation.
std::atomic<int> allocations { 0 };
std::atomic<int> blockingCalls { 0 };

// Must not allocate or lock itself, since it runs inside malloc and operator new. Relaxed order is
// enough because the total publishes no other data.
void noteAllocation() noexcept
{
    if (insideProcessing)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void noteBlockingCall() noexcept
{
    if (insideProcessing)
        blockingCalls.fetch_add (1, std::memory_order_relaxed);
}

// Each caller passes its own static pointer, so the lookup is normally paid once per function.
// Those statics start as constant null and so need no initialisation guard, which could itself
// take a lock.
template <typename Fn>
Fn next (Fn& cache, const char* name) noexcept
{
    if (cache == nullptr)
        cache = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
    return cache;
}

// Use one at a time per thread: the destructor clears the flag instead of restoring its earlier
// value, so the end of an inner scope would also end counting for the outer one.
struct CountingScope
{
    CountingScope() { insideProcessing = true; }
    ~CountingScope() { insideProcessing = false; }
};
} // namespace

extern "C"
{
// Called directly instead of through next(), because dlsym may allocate and would then re-enter
// malloc while looking it up.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t n)
{
    noteAllocation();
    return __libc_malloc (n);
}
void* calloc (size_t count, size_t n)
{
    noteAllocation();
    return __libc_calloc (count, n);
}
void* realloc (void* p, size_t n)
{
    noteAllocation();
    return __libc_realloc (p, n);
}
void* memalign (size_t alignment, size_t n)
{
    noteAllocation();
    return __libc_memalign (alignment, n);
}
void* aligned_alloc (size_t alignment, size_t n)
{
    noteAllocation();
    return __libc_memalign (alignment, n);
}
int posix_memalign (void** out, size_t alignment, size_t n)
{
    noteAllocation();
    *out = __libc_memalign (alignment, n);
    // The error is the return value, as POSIX has it; a null result for a zero size counts as
    // success.
    return *out == nullptr && n != 0 ? ENOMEM : 0;
}
void free (void* p)
{
    noteAllocation();
    __libc_free (p);
}

// Locks and waits: counted, then passed on to the C library.
int pthread_mutex_lock (pthread_mutex_t* m)
{
    static int (*real) (pthread_mutex_t*) = nullptr;
    noteBlockingCall();
    return next (real, "pthread_mutex_lock") (m);
}
// Counted although it returns at once when the mutex is held: an attempt to lock is enough.
int pthread_mutex_trylock (pthread_mutex_t* m)
{
    static int (*real) (pthread_mutex_t*) = nullptr;
    noteBlockingCall();
    return next (real, "pthread_mutex_trylock") (m);
}
int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    static int (*real) (pthread_rwlock_t*) = nullptr;
    noteBlockingCall();
    return next (real, "pthread_rwlock_rdlock") (l);
}
int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    static int (*real) (pthread_rwlock_t*) = nullptr;
    noteBlockingCall();
    return next (real, "pthread_rwlock_wrlock") (l);
}
int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
{
    static int (*real) (pthread_cond_t*, pthread_mutex_t*) = nullptr;
    noteBlockingCall();
    return next (real, "pthread_cond_wait") (c, m);
}
int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    static int (*real) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*) = nullptr;
    noteBlockingCall();
    return next (real, "pthread_cond_timedwait") (c, m, t);
}
int sem_wait (sem_t* s)
{
    static int (*real) (sem_t*) = nullptr;
    noteBlockingCall();
    return next (real, "sem_wait") (s);
}
int sched_yield()
{
    static int (*real)() = nullptr;
    noteBlockingCall();
    return next (real, "sched_yield")();
}
int nanosleep (const struct timespec* t, struct timespec* rest)
{
    static int (*real) (const struct timespec*, struct timespec*) = nullptr;
    noteBlockingCall();
    return next (real, "nanosleep") (t, rest);
}
int usleep (useconds_t us)
{
    static int (*real) (useconds_t) = nullptr;
    noteBlockingCall();
    return next (real, "usleep") (us);
}
}

// Over-aligned C++ allocations on top of __libc_malloc, with the block's own address
// kept just before the aligned one. (Not __libc_memalign: AddressSanitizer takes that
// name over, and its blocks must not reach the C library's free.)
namespace
{
void* alignedAllocate (std::size_t n, std::align_val_t alignment) noexcept
{
    noteAllocation();
    // At least pointer size, so the slot before the result is itself aligned for a pointer.
    const auto a = std::max ((std::size_t) alignment, sizeof (void*));
    auto* block = static_cast<char*> (__libc_malloc (n + a + sizeof (void*)));
    if (block == nullptr)
        return nullptr;
    // With n = 100, a = 64 and 8-byte pointers, 172 bytes are requested. A block at 4112 gives
    // 4183, masked down to 4160: the slot is at 4152 and the data ends at 4260, within the block's
    // end at 4284. The mask needs a power of two.
    const auto aligned = ((std::uintptr_t) block + sizeof (void*) + a - 1) & ~(std::uintptr_t) (a - 1);
    reinterpret_cast<void**> (aligned)[-1] = block;
    return reinterpret_cast<void*> (aligned);
}

// Takes only pointers from alignedAllocate, as it reads the slot before p; null has no slot, hence
// the test.
void alignedFree (void* p) noexcept
{
    noteAllocation();
    if (p != nullptr)
        __libc_free (static_cast<void**> (p)[-1]);
}
} // namespace

// Zero becomes one byte, so a null result can only mean failure. Going straight to __libc_malloc
// counts the request once, not again in malloc.
void* operator new (std::size_t n) { noteAllocation(); if (auto* p = __libc_malloc (n ? n : 1)) return p; throw std::bad_alloc(); }
void* operator new[] (std::size_t n) { return operator new (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (n ? n : 1); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (n ? n : 1); }
// No note here: alignedAllocate already makes it.
void* operator new (std::size_t n, std::align_val_t a)
{
    if (auto* p = alignedAllocate (n, a))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n, std::align_val_t a) { return operator new (n, a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return alignedAllocate (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return alignedAllocate (n, a); }
void operator delete (void* p) noexcept { noteAllocation(); __libc_free (p); }
void operator delete[] (void* p) noexcept { noteAllocation(); __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { noteAllocation(); __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { noteAllocation(); __libc_free (p); }
// The aligned forms must pair with alignedFree, because p is not the address the C library handed
// out.
void operator delete (void* p, std::align_val_t) noexcept { alignedFree (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { alignedFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { alignedFree (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { alignedFree (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { noteAllocation(); __libc_free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { noteAllocation(); __libc_free (p); }

