#pragma once

// The plug-in's window in a host's window on an X server, for the host tests that open
// editors (ctest runs them on a virtual X server; without a display they skip).
#include "../support/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace VTX::test::host
{
// JUCE 7.0.5 asks the X server for several window-manager atoms only "if they
// exist". On a bare X server without a window manager they do not, the lookup gives
// atom 0 and the first top-level window dies with BadAtom. Interning them on a
// connection of our own makes them exist. The connection is one for the whole process
// and stays open: a server that loses its last client resets, forgets the atoms and
// refuses connections while it does, which made the next test find no display.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms() : display (connection())
    {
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

    Display* const display;

private:
    static Display* connection()
    {
        static Display* const shared = [] {
            Display* d = nullptr;
            for (int attempt = 0; attempt < 20 && d == nullptr; ++attempt)
                if ((d = XOpenDisplay (nullptr)) == nullptr && std::getenv ("DISPLAY") != nullptr)
                    std::this_thread::sleep_for (std::chrono::milliseconds (100));
            return d;
        }();
        return shared;
    }
};

// The screen areas of the top-level windows that are on screen now.
inline std::vector<juce::Rectangle<int>> mappedTopLevelWindows (Display* display)
{
    std::vector<juce::Rectangle<int>> areas;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return areas;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            areas.push_back ({ attributes.x, attributes.y, attributes.width, attributes.height });
    }
    XFree (children);
    return areas;
}

// Windows on screen now that were not in `before`: a menu that has just opened.
inline std::vector<juce::Rectangle<int>> newWindows (Display* display, const std::vector<juce::Rectangle<int>>& before)
{
    std::vector<juce::Rectangle<int>> added;
    for (const auto& area : mappedTopLevelWindows (display))
        if (std::find (before.begin(), before.end(), area) == before.end())
            added.push_back (area);
    return added;
}


// What the X server shows in a screen area (a window manager-free server composes
// nothing, so the root window holds every mapped window's pixels).
inline juce::Image grabScreen (Display* display, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    XSync (display, False);
    auto* x = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(),
                         (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (x == nullptr)
        return {};
    for (int py = 0; py < area.getHeight(); ++py)
        for (int px = 0; px < area.getWidth(); ++px)
        {
            const auto pixel = XGetPixel (x, px, py);
            image.setPixelAt (px, py, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                                                    (juce::uint8) (pixel & 0xff)));
        }
    XDestroyImage (x);
    return image;
}

// Whether the server takes made-up input (the XTEST extension).
inline bool hasXTest (Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
}

// A click with the real pointer at a screen point, as a user makes it, with the
// message loop run between the steps so the window sees each.
inline void clickAt (Display* display, juce::Point<int> screen, unsigned int button)
{
    XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
    XFlush (display);
    pumpMessages (150);
    XTestFakeButtonEvent (display, button, True, CurrentTime);
    XFlush (display);
    pumpMessages (50);
    XTestFakeButtonEvent (display, button, False, CurrentTime);
    XFlush (display);
    pumpMessages (300);
}

// A drag with the real pointer from `from` by `dy` screen pixels up, in six moves;
// `wait` gives the window its time between the steps (the message loop here, a CLAP
// host's timers there).
template <typename Wait>
void dragUp (Display* display, juce::Point<int> from, int dy, Wait wait)
{
    XTestFakeMotionEvent (display, -1, from.x, from.y, CurrentTime);
    XFlush (display);
    wait (150);
    XTestFakeButtonEvent (display, Button1, True, CurrentTime);
    XFlush (display);
    wait (100);
    for (int step = 1; step <= 6; ++step)
    {
        XTestFakeMotionEvent (display, -1, from.x, from.y - dy * step / 6, CurrentTime);
        XFlush (display);
        wait (50);
    }
    XTestFakeButtonEvent (display, Button1, False, CurrentTime);
    XFlush (display);
    wait (300);
}

inline void dragUp (Display* display, juce::Point<int> from, int dy)
{
    dragUp (display, from, dy, [] (int ms) { pumpMessages (ms); });
}

// Keys pressed together on the real keyboard (XTest), as a user presses a shortcut:
// each goes down in order, then up in the reverse order. They reach the window that
// has the keyboard.
template <typename Wait>
void pressKeys (Display* display, std::initializer_list<KeySym> keys, Wait wait)
{
    for (auto key : keys)
    {
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, key), True, CurrentTime);
        XFlush (display);
        wait (30);
    }
    for (auto it = std::rbegin (keys); it != std::rend (keys); ++it)
    {
        XTestFakeKeyEvent (display, XKeysymToKeycode (display, *it), False, CurrentTime);
        XFlush (display);
        wait (30);
    }
    wait (200);
}

inline void pressKeys (Display* display, std::initializer_list<KeySym> keys)
{
    pressKeys (display, keys, [] (int ms) { pumpMessages (ms); });
}

// What a host's parameters hear of the plug-in, in order: gestures and values, kept
// per parameter ("Width: b v e, Air: b v e", a run of values as one "v").
struct HostHears final : juce::AudioProcessorParameter::Listener
{
    explicit HostHears (juce::AudioPluginInstance& instance) : parameters (instance.getParameters())
    {
        for (auto* p : parameters)
            p->addListener (this);
    }
    ~HostHears() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { add (index, "v"); }
    void parameterGestureChanged (int index, bool starting) override { add (index, starting ? "b" : "e"); }

    juce::String summary() const
    {
        const juce::ScopedLock lock (guard);
        juce::StringArray lines;
        for (int i = 0; i < parameters.size(); ++i)
            if (heard[i].isNotEmpty())
                lines.add (parameters[i]->getName (64) + ": " + heard[i].trim());
        return lines.joinIntoString (", ");
    }

    void clear()
    {
        const juce::ScopedLock lock (guard);
        heard.clear();
    }

private:
    void add (int index, const char* what)
    {
        const juce::ScopedLock lock (guard);
        while (heard.size() <= index)
            heard.add ({});
        auto& line = heard.getReference (index);
        if (! (juce::String (what) == "v" && line.endsWith ("v ")))
            line << what << " ";
    }

    juce::Array<juce::AudioProcessorParameter*> parameters;
    juce::StringArray heard;
    juce::CriticalSection guard;
};

// Places on the window at 100 %, in design pixels: the header's A/B and undo row.
namespace compareRow
{
const juce::Point<int> slotA { 316, 34 }, slotB { 350, 34 }, copy { 400, 34 }, undo { 464, 34 }, redo { 502, 34 };
}

// The WIDTH knob's face, at 100 % in design pixels.
const juce::Point<int> widthKnob { 205, 430 };

// Right-clicks at `where` to open a menu and clicks the item `fromTheBottom` pixels
// above the menu's lower edge, until `chosen` holds; returns whether it did. The
// framework's menu takes no click in its first 250 ms and highlights the item under
// the pointer as it learns of the pointer's moves: the pointer comes to the item in
// two moves, the last one onto it, before the button goes down. On a loaded machine a
// menu can still miss a click and stay open without a choice; it is then closed with
// a click on the bare screen and the choice made again, up to `attempts` times. A
// menu that never takes the click fails every time.
template <typename Chosen>
bool chooseFromMenu (Display* display, juce::Point<int> where, int fromTheBottom, Chosen chosen, int attempts = 3)
{
    const juce::Point<int> bareScreen { DisplayWidth (display, DefaultScreen (display)) - 2,
                                        DisplayHeight (display, DefaultScreen (display)) - 2 };
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const auto before = mappedTopLevelWindows (display);
        clickAt (display, where, Button3);
        if (pumpUntil ([&] { return ! newWindows (display, before).empty(); }, 5000))
        {
            pumpMessages (300);
            // Its place as it is now, once it has been laid out.
            const auto menus = newWindows (display, before);
            if (menus.size() == 1)
            {
                const juce::Point<int> item { menus.front().getCentreX(), menus.front().getBottom() - fromTheBottom };
                XTestFakeMotionEvent (display, -1, item.x, item.y - 4, CurrentTime);
                XFlush (display);
                pumpMessages (100);
                clickAt (display, item, Button1);
                if (pumpUntil (chosen, 5000))
                    return true;
            }
        }
        clickAt (display, bareScreen, Button1);
        pumpUntil ([&] { return newWindows (display, before).empty(); }, 5000);
    }
    return false;
}

#define HALCYRA_NEEDS_DISPLAY(atoms)                                                                                    \
    if ((atoms).display == nullptr)                                                                                     \
    GTEST_SKIP() << "no X display (run it on an X server, e.g. tests/support/with-xvfb.sh)"

// The window size the plug-in remembers for the user, in the configuration folder
// this run gave the hosted plug-in.
inline juce::File windowSettingsFile()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
        .getChildFile ("Veltrax/Halcyra/window.xml");
}

inline void rememberWindowScale (const char* scale)
{
    const auto file = windowSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<WINDOW scale=\"" + juce::String (scale)
                                       + "\"/>\n"));
}

// A host's plug-in window: a native top-level window around the editor JUCE's VST3 or
// LV2 hosting made, which embeds the plug-in's own X window.
struct HostWindow
{
    explicit HostWindow (juce::AudioPluginInstance& instance) : editor (instance.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
    }

    ~HostWindow()
    {
        window.clearContentComponent();
        window.setVisible (false);
        editor.reset();
        pumpMessages (10);
    }

    juce::Component* embedded() const { return editor->getNumChildComponents() > 0 ? editor->getChildComponent (0) : nullptr; }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window { "Halcyra", juce::Colours::black, juce::DocumentWindow::closeButton, true };
};
} // namespace VTX::test::host
