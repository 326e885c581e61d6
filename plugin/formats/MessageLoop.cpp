#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

// JUCE's own plug-in message thread and host-driven loop, the ones its VST3 client
// uses on Linux, mended so that the thread does not connect to the X server as it
// starts (cmake/MessageThread.cmake): the framework connects when an editor opens.
#include "MendedMessageThread.h"

namespace VTX
{
struct JuceMessages::Impl
{
    juce::SharedResourcePointer<juce::MessageThread> thread;
};

JuceMessages::JuceMessages() : impl (std::make_unique<Impl>()) {}
JuceMessages::~JuceMessages() = default;

struct HostDrivenMessages::Impl
{
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};

HostDrivenMessages::HostDrivenMessages() : impl (std::make_unique<Impl>()) {}
HostDrivenMessages::~HostDrivenMessages() = default;

void HostDrivenMessages::dispatchPending()
{
    // Events that Xlib read off the connection during another call (the embedded
    // editor asks the server where the host's windows stand on every idle call) wait in
    // Xlib's own queue, where the loop's poll of the connection does not see them: a
    // drag's button release could wait there until the next event came, and the knob's
    // gesture stayed open. They are handled first. Without a connection (no editor has
    // opened) nothing connects here.
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
        if (auto* display = windowSystem->getDisplay())
        {
            auto* x11 = juce::X11Symbols::getInstance();
            int queued = 0;
            {
                juce::XWindowSystemUtilities::ScopedXLock xLock;
                queued = x11->xEventsQueued (display, QueuedAlready);
            }
            if (queued > 0)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11->xConnectionNumber (display));
        }
    impl->loop->processPendingEvents();
}
} // namespace VTX
