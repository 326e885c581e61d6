#pragma once

// Where the JACK tests' servers register. JACK2 keeps one table of at most eight running
// servers for the whole machine (/dev/shm/jack-shm-registry, guarded by a System V
// semaphore): every user's and every build's servers count there, two servers of one
// name and user cannot both run, and the entry of a server that was killed outright
// (ctest's timeout kills with SIGKILL) stays until a server of the same name starts.
// So a JACK test process first gives itself a /dev/shm of its own (a new mount namespace,
// inside a user namespace of its own where it is not root): its servers, its clients
// and the programs it starts meet there, no other process on the machine sees them,
// and all of it goes with the process, however it ends. (The table's semaphore stays
// the machine's, a lock held for moments: System V IPC of the process's own would also
// hide its windows' shared-memory images from the X server, MIT-SHM.)
//
// Where the system allows no namespace (a chroot entered as an ordinary user, a
// container that forbids them), the servers register in the machine's table under
// names of a small pool (DummyJackServer in JackTestSupport.h).
// HALCYRA_TEST_SHARED_JACK=1 asks for that way on any machine.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace VTX::test
{
enum class JackRegistry
{
    ofThisProcess, // a /dev/shm of the test process's own
    ofTheMachine   // the machine's table, shared with every other server
};

inline JackRegistry& jackRegistry() noexcept
{
    static JackRegistry registry = JackRegistry::ofTheMachine;
    return registry;
}

namespace detail
{
    inline bool writeProcFile (const char* path, const std::string& text)
    {
        const int fd = ::open (path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write (fd, text.data(), text.size()) == (ssize_t) text.size();
        ::close (fd);
        return written;
    }
} // namespace detail

// Call first thing in main, before any thread exists: a namespace is entered by the
// calling thread alone, and a user namespace only by a process of one thread.
inline JackRegistry enterPrivateJackRegistry()
{
    auto& registry = jackRegistry();
    if (const char* shared = std::getenv ("HALCYRA_TEST_SHARED_JACK"); shared != nullptr && std::strcmp (shared, "1") == 0)
        return registry = JackRegistry::ofTheMachine;

    const auto uid = ::geteuid();
    const auto gid = ::getegid();
    if (::unshare (CLONE_NEWNS) != 0)
    {
        // Not root: a user namespace first, in which this process may make the others.
        // Its own user and group are mapped to themselves, so every file it and its
        // children write belongs to the user as before.
        if (::unshare (CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return registry;
        if (! detail::writeProcFile ("/proc/self/setgroups", "deny")
            || ! detail::writeProcFile ("/proc/self/uid_map", std::to_string (uid) + " " + std::to_string (uid) + " 1\n")
            || ! detail::writeProcFile ("/proc/self/gid_map", std::to_string (gid) + " " + std::to_string (gid) + " 1\n"))
        {
            // Without its mapping the process could write no file: nothing would work.
            std::fprintf (stderr, "JACK tests: the user namespace's mapping failed (%s)\n", std::strerror (errno));
            std::exit (1);
        }
    }

    // The new /dev/shm must not propagate back into the machine's mount namespace, as it
    // would below a shared mount (systemd shares /): the mount that holds /dev/shm is
    // made private first (/dev/shm itself, or /dev, or /, whichever is a mount point).
    bool privateMounts = false;
    for (const char* at : { "/dev/shm", "/dev", "/" })
        if (::mount (nullptr, at, nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        {
            privateMounts = true;
            break;
        }
    if (! privateMounts || ::mount ("halcyra-test-shm", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return registry; // the same /dev/shm as everyone's, so the same table too
    return registry = JackRegistry::ofThisProcess;
}
} // namespace VTX::test
