#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace VTX::test
{
// An X display that is no X server: it counts the clients that connect to it. Give a
// process DISPLAY=name() and every connection its X library makes is accepted, counted
// and refused at once, as a server refuses a client (its XOpenDisplay returns no
// display). The listening socket is the abstract Unix address the X library tries
// first for display :N on Linux, so nothing is written to /tmp/.X11-unix and no real
// server's number is taken: N is the first from 20000 on that no other process holds.
// Another process (a child given the name) is counted as well as this one.
class CountedDisplay
{
public:
    CountedDisplay()
    {
        for (int n = 20000; n < 21000 && listener < 0; ++n)
        {
            const int s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (s < 0)
                return;
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // Abstract: a leading zero byte, then the name without a terminator.
            const int length = std::snprintf (address.sun_path + 1, sizeof (address.sun_path) - 1, "/tmp/.X11-unix/X%d", n);
            const auto size = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + (size_t) length);
            if (::bind (s, reinterpret_cast<const sockaddr*> (&address), size) == 0 && ::listen (s, 16) == 0)
            {
                listener = s;
                number = n;
            }
            else
            {
                ::close (s);
            }
        }
        if (listener >= 0)
            counter = std::thread ([this] { countConnections(); });
    }

    ~CountedDisplay()
    {
        stopping = true;
        if (counter.joinable())
            counter.join();
        if (listener >= 0)
            ::close (listener);
    }

    CountedDisplay (const CountedDisplay&) = delete;
    CountedDisplay& operator= (const CountedDisplay&) = delete;

    bool ok() const noexcept { return listener >= 0; }
    // What DISPLAY holds to send a client here (":20000").
    std::string name() const { return ":" + std::to_string (number); }
    int connections() const noexcept { return count.load(); }

private:
    void countConnections()
    {
        while (! stopping)
        {
            pollfd waiting { listener, POLLIN, 0 };
            if (::poll (&waiting, 1, 20) <= 0)
                continue;
            const int client = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++count;
            refuse (client);
            ::close (client);
        }
    }

    // Answers the client's connection setup as a server that refuses it: the client's
    // XOpenDisplay returns at once with no display. (Closing without an answer would
    // end the client with SIGPIPE when it writes its request after the close.)
    static void refuse (int client)
    {
        unsigned char request[64] {};
        pollfd readable { client, POLLIN, 0 };
        if (::poll (&readable, 1, 2000) <= 0 || ::recv (client, request, sizeof (request), 0) <= 0)
            return;
        const bool bigEndian = request[0] == 'B';
        const auto card16 = [bigEndian] (unsigned char* at, unsigned value) {
            at[bigEndian ? 0 : 1] = (unsigned char) (value >> 8);
            at[bigEndian ? 1 : 0] = (unsigned char) (value & 0xff);
        };
        static constexpr char reason[] = "a display that only counts"; // 26 bytes, padded to 28
        constexpr unsigned reasonLength = sizeof (reason) - 1, padded = (reasonLength + 3) / 4 * 4;
        unsigned char reply[8 + padded] {};
        reply[0] = 0; // Failed
        reply[1] = (unsigned char) reasonLength;
        card16 (reply + 2, 11);
        card16 (reply + 4, 0);
        card16 (reply + 6, padded / 4);
        std::memcpy (reply + 8, reason, reasonLength);
        (void) ::send (client, reply, sizeof (reply), MSG_NOSIGNAL);
    }

    int listener = -1;
    int number = -1;
    std::atomic<int> count { 0 };
    std::atomic<bool> stopping { false };
    std::thread counter;
};
} // namespace VTX::test
