#pragma once

// What the standalone program's tests run it with: a JACK server of the dummy driver
// that no other process on the machine uses, the program as a child process, and a
// probe client that plays a signal into the program's inputs and records its outputs.

#include "PrivateJackRegistry.h"

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VTX::test
{
// A child process with its own environment additions, its output in a file. It ends
// with the test process, even with one killed outright (ctest's timeout), so that no
// server or program outlives its test: its parent-death signal, SIGTERM, after which a
// server leaves JACK's table as it does when stopped. (The signal comes when the thread
// that started the child ends: children are started by the test's own thread.)
class Child
{
public:
    Child (std::vector<std::string> argv, const std::map<std::string, std::string>& env, const juce::File& output)
        : log (output)
    {
        std::vector<std::string> envStrings;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            const auto key = entry.substr (0, entry.find ('='));
            if (env.count (key) == 0)
                envStrings.push_back (entry);
        }
        for (const auto& [k, v] : env)
            if (! v.empty())
                envStrings.push_back (k + "=" + v);

        std::vector<char*> args, envp;
        for (auto& a : argv)
            args.push_back (a.data());
        args.push_back (nullptr);
        for (auto& e : envStrings)
            envp.push_back (e.data());
        envp.push_back (nullptr);
        const auto logPath = output.getFullPathName().toStdString();

        const auto parent = ::getpid();
        pid = ::fork();
        if (pid == 0)
        {
            // Only async-signal-safe calls between fork and exec: the test process has
            // threads (JACK's, JUCE's).
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit (127);
            const int out = ::open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int in = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
            if (out < 0 || in < 0 || ::dup2 (in, 0) < 0 || ::dup2 (out, 1) < 0 || ::dup2 (out, 2) < 0)
                ::_exit (127);
            ::execve (args[0], args.data(), envp.data());
            ::_exit (127);
        }
    }

    ~Child()
    {
        if (running())
        {
            ::kill (pid, SIGKILL);
            waitFor (std::chrono::seconds (5));
        }
    }

    bool started() const noexcept { return pid > 0; }
    pid_t processId() const noexcept { return pid; }
    bool running()
    {
        if (pid <= 0 || exitCode.has_value())
            return false;
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            return false;
        }
        return true;
    }
    void signal (int s)
    {
        if (running())
            ::kill (pid, s);
    }
    // The exit code, or nothing if it still runs after `timeout`.
    std::optional<int> waitFor (std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        running();
        return exitCode;
    }
    juce::String output() const { return log.loadFileAsString(); }

private:
    pid_t pid = -1;
    std::optional<int> exitCode;
    juce::File log;
};

template <typename Predicate>
bool eventually (Predicate&& p, std::chrono::milliseconds timeout = std::chrono::seconds (30))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end)
    {
        if (p())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return p();
}

// A JACK server with the dummy driver (it keeps time like a sound card, without one).
// Its name: in a registry of the test process's own (PrivateJackRegistry.h) always the
// same; in the machine's table the first of a few that no running server of this user
// has. jackd stops at once when its name is taken ("server already active") or the
// table is full ("too many servers"): then the next name, and after the last a pause,
// for a minute. The names are few so that the entry of one that was killed outright is
// soon taken back by the next test's server of that name (JACK frees it no other way).
class DummyJackServer
{
public:
    // `sameName`: the name of a server that ran before, for a program that waits for it.
    // `driverOptions`: more of the dummy driver's ("-C", "1" for one capture port).
    DummyJackServer (const juce::File& testFolder, int blockSize = 256, const std::string& sameName = {},
                     const std::vector<std::string>& driverOptions = {})
        : folder (testFolder), frames (blockSize), options (driverOptions)
    {
        // libjack's complaints while a server starts or is missing are not the test's.
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});

        const bool ofTheMachine = jackRegistry() == JackRegistry::ofTheMachine;
        std::vector<std::string> names { sameName.empty() ? "halcyra-test" : sameName };
        if (ofTheMachine && sameName.empty())
        {
            names.clear();
            for (int i = 1; i <= 4; ++i)
                names.push_back ("halcyra-test-" + std::to_string (i));
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (1);
        do
        {
            for (const auto& n : names)
                if (start (n))
                    return;
            if (ofTheMachine)
                std::this_thread::sleep_for (std::chrono::milliseconds (500));
        } while (ofTheMachine && std::chrono::steady_clock::now() < giveUp);
    }
    ~DummyJackServer() { stop(); }

    // Whether clients can connect (false when no name could be had).
    bool ready() const noexcept { return ! name.empty(); }

    void stop()
    {
        if (server == nullptr)
            return;
        server->signal (SIGTERM);
        server->waitFor (std::chrono::seconds (20));
    }
    std::string log() const { return server != nullptr ? server->output().toStdString() : std::string ("no server started"); }

    std::string name;

private:
    bool start (const std::string& candidate)
    {
        std::vector<std::string> args { "/usr/bin/jackd", "--no-realtime", "-n", candidate, "-d", "dummy", "-r", "48000", "-p",
                                        std::to_string (frames) };
        args.insert (args.end(), options.begin(), options.end());
        server = std::make_unique<Child> (
            args,
            std::map<std::string, std::string> { { "JACK_NO_AUDIO_RESERVATION", "1" } },
            folder.getChildFile ("jackd-" + juce::String (candidate) + ".log"));
        // Up once this jackd listens on the name's socket (a client that reached a server
        // of that name could have reached another's, while this one was still finding the
        // name taken), and takes clients.
        const bool up = eventually (
            [&] {
                if (! server->running())
                    return true; // gave up: the name or the table
                if (! listensAsServer (server->processId(), candidate))
                    return false;
                jack_status_t status {};
                auto* c = jack_client_open ("halcyra-test-ping", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                                            candidate.c_str());
                if (c == nullptr)
                    return false;
                jack_client_close (c);
                return true;
            },
            std::chrono::seconds (30));
        if (up && server->running())
        {
            name = candidate;
            return true;
        }
        server->signal (SIGTERM);
        server->waitFor (std::chrono::seconds (5));
        return false;
    }

    // Whether process `pid` listens on the socket of the server `serverName` (jackd2's
    // is /dev/shm/jack_NAME_UID_0).
    static bool listensAsServer (pid_t pid, const std::string& serverName)
    {
        const auto path = "/dev/shm/jack_" + serverName + "_" + std::to_string (::geteuid()) + "_0";
        std::set<std::string> sockets;
        std::ifstream table ("/proc/net/unix");
        std::string line;
        std::getline (table, line); // the column names
        while (std::getline (table, line))
        {
            std::istringstream fields (line);
            std::string slot, references, protocol, flags, type, state, inode, at;
            // Flags 00010000: a listening socket.
            if (fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> at && at == path && flags == "00010000")
                sockets.insert ("socket:[" + inode + "]");
        }
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", error))
            if (sockets.count (std::filesystem::read_symlink (fd.path(), error).string()) != 0)
                return true;
        return false;
    }

    juce::File folder;
    int frames;
    std::vector<std::string> options;
    std::unique_ptr<Child> server;
};

// A client that plays a stereo signal into another client's inputs and records that
// client's outputs.
class Probe
{
public:
    using Signal = std::function<std::pair<float, float> (std::int64_t sample)>;

    Probe (const std::string& serverName, Signal signalToPlay, const std::string& clientName = "probe")
        : signal (std::move (signalToPlay))
    {
        jack_status_t status {};
        client = jack_client_open (clientName.c_str(), (jack_options_t) (JackNoStartServer | JackServerName), &status, serverName.c_str());
        if (client == nullptr)
            return;
        send[0] = jack_port_register (client, "send_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        send[1] = jack_port_register (client, "send_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        back[0] = jack_port_register (client, "return_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        back[1] = jack_port_register (client, "return_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        recorded[0].resize (capacity);
        recorded[1].resize (capacity);
        jack_set_process_callback (client, &Probe::process, this);
        jack_set_xrun_callback (client, &Probe::xrun, this);
        jack_activate (client);
    }
    ~Probe()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }
    bool opened() const noexcept { return client != nullptr; }
    jack_client_t* jack() const noexcept { return client; }

    // Connects our sends to `other`'s in_left/in_right and its outputs to our returns
    // (again: what is connected already counts). Fails while `other` is not active yet.
    bool patch (const std::string& other)
    {
        const auto wire = [this] (const std::string& from, const std::string& to) {
            const auto result = jack_connect (client, from.c_str(), to.c_str());
            return result == 0 || result == EEXIST;
        };
        return wire (jack_port_name (send[0]), other + ":in_left") && wire (jack_port_name (send[1]), other + ":in_right")
               && wire (other + ":out_left", jack_port_name (back[0])) && wire (other + ":out_right", jack_port_name (back[1]));
    }

    // Records what comes back, after `settleSamples` more have passed, and returns
    // `numSamples` of it made of whole 50 ms windows (amplitudeAt's) in which every cycle
    // ran. On a busy machine a client can be late for a cycle (an xrun, which the server
    // tells every client of, a moment later, on another thread): a block that comes back
    // is stale then, or one that went out, and the program's filters ring for a while
    // after, through no fault of the program's. A window is left out when an xrun came
    // less than 50 ms before it began or was told less than 100 ms after it ended; the
    // recording goes on (for up to half a minute of sound) until enough windows are
    // clean; past that, the windows of its first stretch count, whatever came (the levels
    // are medians over the windows: amplitudeAt). (The server's own lateness, a jump in
    // the frame times, loses no sample: the probe and the program still see every
    // block.) Returns {left, right}, empty when the server did not deliver in time.
    std::array<std::vector<float>, 2> record (int numSamples, int settleSamples = 12000)
    {
        constexpr std::int64_t before = 2400, after = 4800;
        const auto windowsWanted = std::max (1, numSamples / windowLength);
        const auto from = playedSamples.load() + settleSamples;
        recordFrom.store (from);
        written.store (0);
        recordCount.store (capacity);

        std::array<std::vector<float>, 2> result;
        int windowsSeen = 0, windowsLeftOut = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (45);
        while ((int) (result[0].size() / windowLength) < windowsWanted)
        {
            const auto start = from + (std::int64_t) windowsSeen * windowLength, end = start + windowLength;
            // The window is judged once what is told of it has had time to arrive.
            if (! eventually ([&] { return written.load() >= (end - from) + after || written.load() >= capacity; },
                              std::chrono::seconds (15))
                || end - from > capacity || std::chrono::steady_clock::now() > giveUp)
                break;
            ++windowsSeen;
            if (disturbedBetween (start - before, end + after))
            {
                ++windowsLeftOut;
                continue;
            }
            for (int c = 0; c < 2; ++c)
                result[(size_t) c].insert (result[(size_t) c].end(), recorded[(size_t) c].begin() + (start - from),
                                           recorded[(size_t) c].begin() + (end - from));
        }
        recordCount.store (0);
        if (windowsLeftOut > 0)
            std::printf ("probe: %d of %d windows left out, near an xrun\n", windowsLeftOut, windowsSeen);
        if ((int) (result[0].size() / windowLength) < windowsWanted)
        {
            if (written.load() < (std::int64_t) windowsWanted * windowLength)
                return {};
            std::printf ("probe: no %d clean windows; the first %d count as they came\n", windowsWanted, windowsWanted);
            for (int c = 0; c < 2; ++c)
                result[(size_t) c].assign (recorded[(size_t) c].begin(), recorded[(size_t) c].begin() + windowsWanted * windowLength);
        }
        return result;
    }

    // Blocks the probe has run, to see that the server keeps going.
    std::int64_t samplesPlayed() const noexcept { return playedSamples.load(); }

private:
    static int process (jack_nframes_t n, void* self)
    {
        auto& me = *static_cast<Probe*> (self);
        auto* l = static_cast<float*> (jack_port_get_buffer (me.send[0], n));
        auto* r = static_cast<float*> (jack_port_get_buffer (me.send[1], n));
        const auto* inL = static_cast<const float*> (jack_port_get_buffer (me.back[0], n));
        const auto* inR = static_cast<const float*> (jack_port_get_buffer (me.back[1], n));
        const auto start = me.playedSamples.load();
        const auto from = me.recordFrom.load();
        const auto count = me.recordCount.load();
        for (jack_nframes_t i = 0; i < n; ++i)
        {
            const auto t = start + (std::int64_t) i;
            std::tie (l[i], r[i]) = me.signal (t);
            const auto at = t - from;
            if (count > 0 && at >= 0 && at < count)
            {
                me.recorded[0][(size_t) at] = inL[i];
                me.recorded[1][(size_t) at] = inR[i];
                me.written.fetch_add (1);
            }
        }
        me.playedSamples.store (start + (std::int64_t) n);
        return 0;
    }
    // On the client's notification thread: where the probe is now, a moment after the xrun.
    static int xrun (void* self)
    {
        auto& me = *static_cast<Probe*> (self);
        me.disturbance (me.playedSamples.load());
        return 0;
    }
    void disturbance (std::int64_t at) noexcept
    {
        const auto slot = disturbancesSeen.fetch_add (1);
        if (slot < (int) disturbancesAt.size())
            disturbancesAt[(size_t) slot].store (at);
    }
    bool disturbedBetween (std::int64_t from, std::int64_t to) const noexcept
    {
        const auto seen = std::min (disturbancesSeen.load(), (int) disturbancesAt.size());
        if (disturbancesSeen.load() > seen)
            return true; // more than could be kept: nothing is known to be clean
        for (int i = 0; i < seen; ++i)
        {
            const auto at = disturbancesAt[(size_t) i].load();
            if (at >= from && at <= to)
                return true;
        }
        return false;
    }

    static constexpr int windowLength = 2400;       // amplitudeAt's window, 50 ms at 48 kHz
    static constexpr int capacity = 30 * 48000;     // half a minute of sound
    Signal signal;
    jack_client_t* client = nullptr;
    jack_port_t* send[2] {};
    jack_port_t* back[2] {};
    std::array<std::vector<float>, 2> recorded;
    std::atomic<std::int64_t> playedSamples { 0 }, recordFrom { 0 };
    std::atomic<int> recordCount { 0 }, written { 0 };
    // Where the xruns were told, in the probe's samples: written by the notification
    // thread, a slot each.
    std::array<std::atomic<std::int64_t>, 4096> disturbancesAt {};
    std::atomic<int> disturbancesSeen { 0 };
};

// The amplitude of the sine at `hz` in `x` (48 kHz): by correlation over windows of
// 50 ms (a whole number of periods of both test sines), the median of the windows, so
// that a block the server dropped on a busy machine (an xrun) does not count.
inline double amplitudeAt (const std::vector<float>& x, double hz)
{
    constexpr size_t window = 2400;
    std::vector<double> amplitudes;
    for (size_t start = 0; start + window <= x.size(); start += window)
    {
        double c = 0.0, s = 0.0;
        for (size_t i = 0; i < window; ++i)
        {
            const double phase = 2.0 * M_PI * hz * (double) i / 48000.0;
            c += x[start + i] * std::cos (phase);
            s += x[start + i] * std::sin (phase);
        }
        amplitudes.push_back (2.0 * std::sqrt (c * c + s * s) / (double) window);
    }
    if (amplitudes.empty())
        return 0.0;
    std::nth_element (amplitudes.begin(), amplitudes.begin() + (long) amplitudes.size() / 2, amplitudes.end());
    return amplitudes[amplitudes.size() / 2];
}

inline std::vector<float> sideOf (const std::array<std::vector<float>, 2>& lr)
{
    std::vector<float> side (lr[0].size());
    for (size_t i = 0; i < side.size(); ++i)
        side[i] = 0.5f * (lr[0][i] - lr[1][i]);
    return side;
}

// Pure side: a 60 Hz and a 1 kHz sine, each at 0.25, in L and inverted in R.
inline std::pair<float, float> sideSines (std::int64_t t)
{
    const double time = (double) t / 48000.0;
    const auto s = (float) (0.25 * std::sin (2.0 * M_PI * 60.0 * time) + 0.25 * std::sin (2.0 * M_PI * 1000.0 * time));
    return { s, -s };
}
} // namespace VTX::test
