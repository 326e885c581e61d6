#include "JackClient.h"

#include <jack/jack.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace VTX
{
namespace
{
// Preparations come from the main thread (open) and from JACK's notification thread
// (a new rate); never from the real-time thread.
std::mutex& preparations()
{
    static std::mutex m;
    return m;
}

// jackd2's libjack ends its client threads with an asynchronous pthread_cancel: the
// process thread in jack_deactivate, the notification thread in jack_client_close. The
// server lets jack_deactivate return without waiting for a cycle that is late (a loaded
// machine), so the cancellation can land anywhere in our callbacks: its unwinding then
// meets a noexcept frame (the chain's processing) and ends the program in std::terminate
// ("terminate called without an active exception"), or leaves a lock or the heap held.
// Each callback therefore runs with cancellation held off; one that came meanwhile ends
// the thread as the callback returns, outside our code, and the close waits for that
// (pthread_join). pthread_setcancelstate is a few atomic operations on the thread's own
// descriptor: no lock, no system call, safe on the real-time thread. This must stay a
// function that may throw: the cancellation's unwinding starts in it.
template <typename Body>
int withoutCancellation (Body&& body)
{
    int before = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &before);
    const int result = body();
    pthread_setcancelstate (before, nullptr);
    return result;
}

juce::StringArray takeNames (const char** names)
{
    juce::StringArray result;
    if (names != nullptr)
    {
        for (auto** n = names; *n != nullptr; ++n)
            result.add (juce::String::fromUTF8 (*n));
        jack_free (names);
    }
    return result;
}
} // namespace

const char* JackClient::portName (Port p) noexcept
{
    static const char* const names[numPorts] = { "in_left", "in_right", "out_left", "out_right" };
    return names[p];
}

JackClient::JackClient (AudioCallback& callback) : audio (callback) {}

JackClient::~JackClient()
{
    close();
}

JackClient::Opened JackClient::open (const juce::String& name, juce::String& message)
{
    close();
    lost.store (false);
    xrunCount.store (0);

    // libjack answers a name too long with the status of a server that failed.
    if (const auto bytes = (int) name.getNumBytesAsUTF8(); bytes > longestName())
    {
        message = "JACK takes client names of at most " + juce::String (longestName()) + " bytes; \"" + name + "\" has "
                  + juce::String (bytes) + ".";
        return Opened::failed;
    }

    // A server that is not running is the user's to start: a client that starts one of
    // its own would hold the sound card with settings nobody chose.
    jack_status_t status {};
    // libjack reports a missing server on stderr in words of its own; the program says
    // it once, in the user's.
    jack_set_error_function ([] (const char*) {});
    jack_set_info_function ([] (const char*) {});
    client = jack_client_open (name.toRawUTF8(), JackNoStartServer, &status);
    jack_set_error_function ([] (const char* text) { std::fprintf (stderr, "JACK: %s\n", text); });
    if (client == nullptr)
    {
        if ((status & JackServerFailed) != 0)
        {
            message = "No JACK server is running. Start one (for example \"jackd -d alsa\", with "
                      "QjackCtl, or PipeWire's JACK service), then try again.";
            return Opened::noServer;
        }
        if ((status & JackServerError) != 0)
        {
            // A server that is starting or stopping answers so too: worth another try.
            message = "The JACK server did not take the client \"" + name + "\" (a communication error, status 0x"
                      + juce::String::toHexString ((int) status) + ").";
            return Opened::noServer;
        }
        message = "JACK refused the client \"" + name + "\" (status 0x" + juce::String::toHexString ((int) status) + ").";
        return Opened::failed;
    }

    for (int p = 0; p < numPorts; ++p)
    {
        const auto flags = isInput ((Port) p) ? JackPortIsInput : JackPortIsOutput;
        ports[p] = jack_port_register (client, portName ((Port) p), JACK_DEFAULT_AUDIO_TYPE, (unsigned long) flags, 0);
        if (ports[p] == nullptr)
        {
            message = "JACK could not make the port \"" + juce::String (portName ((Port) p)) + "\".";
            close();
            return Opened::failed;
        }
    }

    jack_set_process_callback (client, processCallback, this);
    jack_set_buffer_size_callback (client, bufferSizeCallback, this);
    jack_set_sample_rate_callback (client, sampleRateCallback, this);
    jack_set_xrun_callback (client, xrunCallback, this);
    jack_on_info_shutdown (client, shutdownCallback, this);

    bufferSize.store ((int) jack_get_buffer_size (client));
    prepareCallback ((double) jack_get_sample_rate (client), bufferSize.load());

    if (jack_activate (client) != 0)
    {
        message = "JACK could not start the client.";
        close();
        return Opened::failed;
    }
    return Opened::yes;
}

void JackClient::close()
{
    if (client == nullptr)
        return;
    // After the server went away the client must still be closed, but not deactivated.
    if (! lost.load())
        jack_deactivate (client);
    jack_client_close (client);
    client = nullptr;
    std::fill (std::begin (ports), std::end (ports), nullptr);
    state.store (preparing);
}

juce::String JackClient::clientName() const
{
    return client != nullptr ? juce::String::fromUTF8 (jack_get_client_name (client)) : juce::String();
}

juce::String JackClient::fullName (Port p) const
{
    return ports[p] != nullptr ? juce::String::fromUTF8 (jack_port_name (ports[p])) : juce::String();
}

juce::StringArray JackClient::candidates (Port p) const
{
    if (client == nullptr)
        return {};
    const auto wanted = isInput (p) ? JackPortIsOutput : JackPortIsInput;
    auto names = takeNames (jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, (unsigned long) wanted));
    const auto ownPrefix = clientName() + ":";
    juce::StringArray others;
    for (const auto& n : names)
        if (! n.startsWith (ownPrefix))
            others.add (n);
    return others;
}

juce::StringArray JackClient::connections (Port p) const
{
    return ports[p] != nullptr ? takeNames (jack_port_get_connections (ports[p])) : juce::StringArray();
}

bool JackClient::connect (Port p, const juce::String& other)
{
    if (client == nullptr)
        return false;
    const auto ours = fullName (p);
    const auto result = isInput (p) ? jack_connect (client, other.toRawUTF8(), ours.toRawUTF8())
                                    : jack_connect (client, ours.toRawUTF8(), other.toRawUTF8());
    return result == 0 || result == EEXIST;
}

bool JackClient::disconnect (Port p, const juce::String& other)
{
    if (client == nullptr)
        return false;
    const auto ours = fullName (p);
    return (isInput (p) ? jack_disconnect (client, other.toRawUTF8(), ours.toRawUTF8())
                        : jack_disconnect (client, ours.toRawUTF8(), other.toRawUTF8()))
           == 0;
}

void JackClient::disconnectAll()
{
    for (auto* port : ports)
        if (port != nullptr)
            jack_port_disconnect (client, port);
}

juce::StringArray JackClient::connectToSystem (bool inputs, bool outputs)
{
    juce::StringArray missed;
    if (client == nullptr)
        return missed;
    const auto capture = takeNames (jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                                    JackPortIsPhysical | JackPortIsOutput));
    const auto playback = takeNames (jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                                     JackPortIsPhysical | JackPortIsInput));
    const auto wire = [&] (Port ours, const juce::StringArray& system, int i, const char* kind) {
        const juce::String which = i == 0 ? "first" : "second";
        if (i >= system.size())
            missed.add (juce::String (portName (ours)) + ": the server has no " + which + " " + kind + " port");
        else if (! connect (ours, system[i]))
            missed.add (juce::String (portName (ours)) + ": JACK refused the connection with " + system[i]);
    };
    for (int i = 0; inputs && i < 2; ++i)
        wire ((Port) (inLeft + i), capture, i, "capture");
    for (int i = 0; outputs && i < 2; ++i)
        wire ((Port) (outLeft + i), playback, i, "playback");
    return missed;
}

int JackClient::longestName()
{
    // jack_client_name_size is said to count the terminating zero, but jackd2's answers
    // 65 and refuses names of 64 bytes or more; PipeWire's answers 257.
    return jack_client_name_size() - 2;
}

void JackClient::prepareCallback (double newRate, int newBlockSize)
{
    const std::lock_guard<std::mutex> one (preparations());
    // Wait for a process call that is running to end; later ones see `preparing` and
    // output silence until the callback is ready again.
    for (int expected = idle; ! state.compare_exchange_weak (expected, preparing); expected = idle)
    {
        if (expected == preparing)
            break;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    audio.prepareAudio (newRate, newBlockSize);
    rate.store (newRate);
    state.store (idle, std::memory_order_release);
}

void JackClient::process (std::uint32_t numFrames) noexcept
{
    auto* outL = static_cast<float*> (jack_port_get_buffer (ports[outLeft], numFrames));
    auto* outR = static_cast<float*> (jack_port_get_buffer (ports[outRight], numFrames));
    int expected = idle;
    if (! state.compare_exchange_strong (expected, running, std::memory_order_acquire))
    {
        std::fill (outL, outL + numFrames, 0.0f);
        std::fill (outR, outR + numFrames, 0.0f);
        return;
    }
    const auto* inL = static_cast<const float*> (jack_port_get_buffer (ports[inLeft], numFrames));
    const auto* inR = static_cast<const float*> (jack_port_get_buffer (ports[inRight], numFrames));
    audio.processAudio (inL, inR, outL, outR, (int) numFrames);
    state.store (idle, std::memory_order_release);
}

int JackClient::processCallback (std::uint32_t numFrames, void* self)
{
    return withoutCancellation ([&] {
        static_cast<JackClient*> (self)->process (numFrames);
        return 0;
    });
}

int JackClient::bufferSizeCallback (std::uint32_t numFrames, void* self)
{
    // The chain takes blocks of any length: nothing to prepare.
    return withoutCancellation ([&] {
        static_cast<JackClient*> (self)->bufferSize.store ((int) numFrames);
        return 0;
    });
}

int JackClient::sampleRateCallback (std::uint32_t newRate, void* self)
{
    return withoutCancellation ([&] {
        auto& me = *static_cast<JackClient*> (self);
        if ((double) newRate != me.rate.load())
            me.prepareCallback ((double) newRate, me.bufferSize.load());
        return 0;
    });
}

int JackClient::xrunCallback (void* self)
{
    return withoutCancellation ([&] {
        static_cast<JackClient*> (self)->xrunCount.fetch_add (1, std::memory_order_relaxed);
        return 0;
    });
}

void JackClient::shutdownCallback (jack_status_t, const char*, void* self)
{
    // Runs on a thread of JACK's: only the flag; the main thread closes the client.
    withoutCancellation ([&] {
        static_cast<JackClient*> (self)->lost.store (true, std::memory_order_release);
        return 0;
    });
}
} // namespace VTX
