#pragma once

// What the standalone program's tests run it with: a JACK server of the dummy driver on
// a name of the test's own, the program as a child process, and a probe client that
// plays a signal into the program's inputs and records its outputs.

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VTX::test
{
// A child process with its own environment additions, its output in a file.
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

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, output.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        if (posix_spawn (&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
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
bool eventually (Predicate&& p, std::chrono::milliseconds timeout = std::chrono::seconds (10))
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

// The tests' server name. JACK keeps a table of at most 8 running servers in shared
// memory; a server that was killed leaves its entry behind, and a new server of the
// same name takes it back, one of another name does not. So every test uses this one
// name, one test at a time (the tests share the ctest lock "jackd").
inline const juce::String testServerName { "halcyra-test" };

// A JACK server with the dummy driver (it keeps time like a sound card, without one).
class DummyJackServer
{
public:
    // `driverOptions`: more of the dummy driver's ("-C", "1" for one capture port).
    DummyJackServer (const juce::String& serverName, const juce::File& folder, int blockSize = 256,
                     const std::vector<std::string>& driverOptions = {})
        : name (serverName.toStdString()),
          server (withOptions ({ "/usr/bin/jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", std::to_string (blockSize) },
                               driverOptions),
                  { { "JACK_NO_AUDIO_RESERVATION", "1" } }, folder.getChildFile ("jackd-" + serverName + ".log"))
    {
    }
    ~DummyJackServer()
    {
        server.signal (SIGTERM);
        server.waitFor (std::chrono::seconds (5));
    }

    // Waits until clients can connect.
    bool ready()
    {
        // libjack's complaints while the server starts are not the test's.
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
        return eventually ([this] {
            jack_status_t status {};
            auto* c = jack_client_open ("halcyra-test-ping", (jack_options_t) (JackNoStartServer | JackServerName), &status, name.c_str());
            if (c == nullptr)
                return false;
            jack_client_close (c);
            return true;
        });
    }
    void stop()
    {
        server.signal (SIGTERM);
        server.waitFor (std::chrono::seconds (5));
    }
    std::string log() const { return server.output().toStdString(); }

    const std::string name;

private:
    static std::vector<std::string> withOptions (std::vector<std::string> args, const std::vector<std::string>& more)
    {
        args.insert (args.end(), more.begin(), more.end());
        return args;
    }

    Child server;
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

    // Records `numSamples` of what comes back, after `settleSamples` more have passed.
    // Returns {left, right}, empty when the server did not deliver them in time.
    std::array<std::vector<float>, 2> record (int numSamples, int settleSamples = 12000)
    {
        const auto startAt = playedSamples.load() + settleSamples;
        recordFrom.store (startAt);
        recordCount.store (std::min (numSamples, capacity));
        written.store (0);
        const bool done = eventually ([&] { return written.load() >= recordCount.load(); }, std::chrono::seconds (15));
        recordCount.store (0);
        if (! done)
            return {};
        std::array<std::vector<float>, 2> result;
        for (int c = 0; c < 2; ++c)
            result[(size_t) c].assign (recorded[(size_t) c].begin(), recorded[(size_t) c].begin() + numSamples);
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

    static constexpr int capacity = 96000;
    Signal signal;
    jack_client_t* client = nullptr;
    jack_port_t* send[2] {};
    jack_port_t* back[2] {};
    std::array<std::vector<float>, 2> recorded;
    std::atomic<std::int64_t> playedSamples { 0 }, recordFrom { 0 };
    std::atomic<int> recordCount { 0 }, written { 0 };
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
