#pragma once

#include <juce_core/juce_core.h>

#include <jack/types.h>

#include <atomic>
#include <cstdint>

namespace VTX
{
// What a JACK client hands its audio to. prepareAudio runs on a thread of the
// program's (never while processAudio runs); processAudio on JACK's real-time thread,
// which it must not block: no allocation, no lock, no wait.
class AudioCallback
{
public:
    virtual ~AudioCallback() = default;
    virtual void prepareAudio (double sampleRate, int blockSize) = 0;
    // The two outputs are two buffers; an input may lie in an output's buffer
    // (PipeWire's JACK hands an input patched to nothing but an output of the same
    // client that output's buffer), and is silence when nothing is connected.
    virtual void processAudio (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               int numSamples) noexcept = 0;
};

// The program's connection to a JACK server (jackd, or PipeWire's JACK): a client with
// two audio inputs and two audio outputs, JACK's process callback handed to an
// AudioCallback, and the server's graph as the window shows and changes it.
//
// Threads: open, close and every query or connection on the program's main thread.
// The status figures are atomics, safe to read there while JACK runs.
class JackClient
{
public:
    // Our ports, in this order everywhere: inputs then outputs.
    enum Port
    {
        inLeft,
        inRight,
        outLeft,
        outRight,
        numPorts
    };
    static const char* portName (Port p) noexcept;
    static bool isInput (Port p) noexcept { return p == inLeft || p == inRight; }

    explicit JackClient (AudioCallback& callback);
    ~JackClient();

    enum class Opened
    {
        yes,
        noServer,
        failed
    };
    // Opens the client under `name` (JACK adds a number when another client has it),
    // prepares the callback for the server's rate and block size, and starts
    // processing. Never starts a server. `message` says what went wrong: noServer is
    // worth trying again later, failed (a name JACK refuses, a port it would not make)
    // is not.
    Opened open (const juce::String& name, juce::String& message);
    void close();

    bool isOpen() const noexcept { return client != nullptr; }
    // Whether the server went away (or threw the client out) since open.
    bool serverLost() const noexcept { return lost.load (std::memory_order_acquire); }
    juce::String clientName() const;
    double sampleRate() const noexcept { return rate.load (std::memory_order_relaxed); }
    int blockSize() const noexcept { return bufferSize.load (std::memory_order_relaxed); }
    int xruns() const noexcept { return xrunCount.load (std::memory_order_relaxed); }

    // The full name ("client:port") of one of our ports.
    juce::String fullName (Port p) const;
    // The other clients' audio ports ours can connect to: for an input of ours, the
    // ports that send audio; for an output, those that receive it.
    juce::StringArray candidates (Port p) const;
    juce::StringArray connections (Port p) const;
    bool connect (Port p, const juce::String& other);
    bool disconnect (Port p, const juce::String& other);
    void disconnectAll();
    // Inputs from the first two physical capture ports, outputs to the first two
    // physical playback ports (either or both). Returns what could not be connected,
    // one text for each of our ports left out ("in_right: the server has no second
    // capture port").
    juce::StringArray connectToSystem (bool inputs = true, bool outputs = true);

    // The longest client name JACK takes, in bytes of UTF-8.
    static int longestName();

private:
    static int processCallback (std::uint32_t numFrames, void* self);
    static int bufferSizeCallback (std::uint32_t numFrames, void* self);
    static int sampleRateCallback (std::uint32_t rate, void* self);
    static int xrunCallback (void* self);
    static void shutdownCallback (jack_status_t code, const char* reason, void* self);

    // The callback is prepared again (a new rate) only while no process call runs:
    // the process callback outputs silence while `preparing` is set and never waits.
    void prepareCallback (double newRate, int newBlockSize);
    void process (std::uint32_t numFrames) noexcept;

    enum State : int
    {
        idle,
        running,
        preparing
    };

    AudioCallback& audio;
    jack_client_t* client = nullptr;
    jack_port_t* ports[numPorts] {};
    std::atomic<int> state { preparing };
    std::atomic<bool> lost { false };
    std::atomic<double> rate { 0.0 };
    std::atomic<int> bufferSize { 0 };
    std::atomic<int> xrunCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (JackClient)
};
} // namespace VTX
