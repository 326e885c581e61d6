#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
    impl->loop->processPendingEvents();
}
} // namespace VTX
