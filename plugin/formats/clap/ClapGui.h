#pragma once

#include "ClapHeaders.h"
#include "formats/EmbeddedEditor.h"
#include "formats/MessageLoop.h"

namespace VTX::clap
{
class Plugin;

// The editor of one instance as CLAP's gui extension: embedded in the host's X11
// window (no floating window), with the size rules of EmbeddedEditor.
//
// The framework's message loop: while the window exists the host's main thread is
// the framework's message thread, and the host's timer (timer-support, about 30 times
// a second) runs the framework's messages, settles the window's size, brings the
// host's values into the editor and hands the editor's changes on. A host without
// timer-support gets no editor (create fails; is_api_supported still says what the
// plug-in can show); everything else works without one.
//
// Main thread only; a call the host's thread-check places elsewhere is refused.
class Gui
{
public:
    explicit Gui (Plugin& owner);
    ~Gui();

    static const clap_plugin_gui_t extension;
    static const clap_plugin_timer_support_t timerExtension;

    // Whether the host can run the editor: it offers timers.
    static bool hostCanShowEditor (const Plugin& plugin) noexcept;

private:
    bool start();
    void tick();
    bool askHostToResize (int width, int height);

    Plugin& plugin;
    HostDrivenMessages messages; // before the editor: this thread is the framework's message thread
    EmbeddedEditor editor;
    // The count of the host's gestures ended when the timer last looked, and whether one
    // of the host's own is open as a step of the plug-in's undo history.
    std::uint32_t hostGesturesEnded = 0;
    bool hostGestureStep = false;
    clap_id timer = CLAP_INVALID_ID;
    bool embedded = false;

    friend struct GuiCalls;
    JUCE_DECLARE_NON_COPYABLE (Gui)
};
} // namespace VTX::clap
