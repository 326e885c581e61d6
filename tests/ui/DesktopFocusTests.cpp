#include "Render.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace VTX;
using namespace VTX::test;

// Keyboard focus only exists for components in a window on screen: these tests need
// an X display (ctest runs them under a virtual one).
namespace
{
// A bare X server without a window manager has never heard of WM_PROTOCOLS and the
// _NET_WM atoms. JUCE 7.0.5 looks them up only-if-they-exist and then sets window
// properties with atom 0, which the server answers with a fatal BadAtom. Interning
// them first, as a window manager would have, lets a window open. libX11 is loaded
// at run time, as JUCE itself does.
void internWindowManagerAtoms()
{
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE (x11, nullptr);
    const auto openDisplay = (OpenDisplay) dlsym (x11, "XOpenDisplay");
    const auto internAtom = (InternAtom) dlsym (x11, "XInternAtom");
    ASSERT_TRUE (openDisplay != nullptr && internAtom != nullptr);

    void* display = openDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "no X display";
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom (display, name, 0);
    // The connection stays open for the life of the process: a server that loses its
    // last client resets and forgets its atoms before JUCE connects.
}
} // namespace

TEST (OnDesktop, focusedComboBoxHasAGoldOutline)
{
    internWindowManagerAtoms();
    VTX::LookAndFeel look;
    juce::Component window;
    window.setLookAndFeel (&look);
    window.setSize (160, 60);

    juce::ComboBox box, other;
    box.setBounds (10, 10, 118, 30);
    other.setBounds (10, 45, 118, 10);
    window.addAndMakeVisible (box);
    window.addAndMakeVisible (other);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);

    const auto outlineAt = [&] { return render::component (box).getPixelAt (59, 0); };

    other.grabKeyboardFocus();
    ASSERT_FALSE (box.hasKeyboardFocus (true));
    const auto unfocused = outlineAt();
    const auto grey = VTX::Col::bg.overlaidWith (VTX::Col::metalDark.withAlpha (0.6f));
    EXPECT_NEAR (unfocused.getRed(), grey.getRed(), 2);
    EXPECT_NEAR (unfocused.getBlue(), grey.getBlue(), 2);

    box.grabKeyboardFocus();
    ASSERT_TRUE (box.hasKeyboardFocus (false));
    const auto focused = outlineAt();
    render::snapshot (render::component (box), "combo_focused");
    EXPECT_EQ (focused, VTX::Col::gold);

    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
}
