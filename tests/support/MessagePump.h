#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace juce
{
// The message loop's own single step (defined in juce_events). The plug-in is built
// without modal loops, so MessageManager::runDispatchLoopUntil does not exist; tests
// pump the queue with this instead.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace VTX::test
{
// Delivers every message already posted (async updates, repaints, X events) and
// keeps pumping for the given time, so timers and window events get their turn.
inline void pumpMessages (int milliseconds = 0)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    do
    {
        for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        if (milliseconds > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    } while (std::chrono::steady_clock::now() < until);
}
// Pumps until `done` holds or about `milliseconds` have passed (a loaded machine or a
// sanitizer build may take seconds for what takes milliseconds otherwise); returns
// whether it holds.
template <typename Predicate>
bool pumpUntil (Predicate done, int milliseconds = 15000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (! done())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        pumpMessages (20);
    }
    return true;
}
} // namespace VTX::test
