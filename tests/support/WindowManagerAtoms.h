#pragma once

#include <dlfcn.h>

namespace VTX::test
{
// A bare X server without a window manager has never heard of WM_PROTOCOLS and the
// _NET_WM atoms. JUCE 7.0.5 looks them up only-if-they-exist and then sets window
// properties with atom 0, which the server answers with a fatal BadAtom. Interning
// them first, as a window manager would have, lets a window open. libX11 is loaded
// at run time, as JUCE itself does. False when there is no X display.
inline bool internWindowManagerAtoms()
{
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    const auto openDisplay = (OpenDisplay) dlsym (x11, "XOpenDisplay");
    const auto internAtom = (InternAtom) dlsym (x11, "XInternAtom");
    if (openDisplay == nullptr || internAtom == nullptr)
        return false;

    void* display = openDisplay (nullptr);
    if (display == nullptr)
        return false;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_NET_WM_NAME", "_NET_WM_PID",
                              "_MOTIF_WM_HINTS", "UTF8_STRING", "XdndAware" })
        internAtom (display, name, 0);
    // The connection stays open for the life of the process: a server that loses its
    // last client resets and forgets its atoms before JUCE connects.
    return true;
}
} // namespace VTX::test
