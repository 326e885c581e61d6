// The plug-in window as a host opens it: through the VST3 view, in a real top-level
// window on an X server (the ctest command runs this program under xvfb-run).
#include "HostFixture.h"
#include "../support/MessagePump.h"

#include <X11/Xlib.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
// JUCE 7.0.5 asks the X server for several window-manager atoms only "if they
// exist". On a bare X server without a window manager they do not, the lookup gives
// atom 0 and the first top-level window dies with BadAtom. Interning them on a
// connection of our own makes them exist; the connection stays open so the server
// does not reset and forget them.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_TAKE_FOCUS", "WM_CHANGE_STATE",
                            "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE", "_NET_WM_WINDOW_TYPE",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_COMBO",
                            "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_NAME",
                            "_NET_WM_ICON", "_NET_WM_PID", "_NET_FRAME_EXTENTS", "_NET_ACTIVE_WINDOW",
                            "_NET_SUPPORTED", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_USER_TIME", "_MOTIF_WM_HINTS",
                            "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "UTF8_STRING", "XdndAware", "XdndEnter",
                            "XdndLeave", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
                            "XdndSelection", "XdndTypeList", "XdndActionList", "XdndActionDescription",
                            "XdndActionCopy", "XdndActionPrivate", "CLIPBOARD", "TARGETS", "XEMBED_INFO",
                            "_XEMBED", "_XEMBED_INFO", "JUCE_CLIPBOARD_CONTENT" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display = nullptr;
};

} // namespace

TEST (Vst3Editor, OpensAt820x570InATopLevelWindowAndCloses20Times)
{
    WindowManagerAtoms atoms;
    if (atoms.display == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run)";

    auto instance = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // A host's plug-in window: a native top-level window around the editor.
        juce::DocumentWindow window ("Halcyra", juce::Colours::black, juce::DocumentWindow::closeButton, true);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        pumpMessages (round == 0 ? 300 : 30);

        EXPECT_TRUE (window.isOnDesktop());
        EXPECT_EQ (editor->getWidth(), 820);
        EXPECT_EQ (editor->getHeight(), 570);
        EXPECT_FALSE (editor->isResizable());

        // A host that stretches its frame around a fixed-size view: the view refuses,
        // and the embedded plug-in window keeps the plug-in's own size.
        editor->setSize (1000, 700);
        pumpMessages (30);
        ASSERT_GT (editor->getNumChildComponents(), 0);
        auto* embedded = editor->getChildComponent (0);
        EXPECT_EQ (embedded->getWidth(), 820);
        EXPECT_EQ (embedded->getHeight(), 570);

        window.clearContentComponent();
        window.setVisible (false);
        editor.reset();
        pumpMessages (10);
    }

    EXPECT_EQ (instance->getActiveEditor(), nullptr);
    instance->releaseResources();
}
