#pragma once

#include <memory>

namespace VTX
{
// JUCE on Linux needs its message loop run for timers, repaints and the window's
// events. While no window of the plug-in is open, JUCE's own message thread runs it
// (JuceMessages, held by every instance), which connects to no X server: the framework
// connects when the first editor opens. While one is, the host's UI thread becomes
// JUCE's message thread and the loop runs whenever the host gives the window time
// (LV2's idle interface, CLAP's timer): the window's code then runs on the thread the
// host calls it on, as both formats require. HostDrivenMessages marks that time:
// constructed on the host's UI thread with the first window, it stops JUCE's thread
// until the last one ends.
class JuceMessages
{
public:
    JuceMessages();
    ~JuceMessages();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

class HostDrivenMessages
{
public:
    HostDrivenMessages();
    ~HostDrivenMessages();

    // Runs every JUCE message that is waiting, on the calling (the host's UI) thread.
    void dispatchPending();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace VTX
