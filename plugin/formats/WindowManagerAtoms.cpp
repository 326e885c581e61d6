#include "WindowManagerAtoms.h"

#include <dlfcn.h>

#include <initializer_list>

namespace VTX
{
void internWindowManagerAtoms() noexcept
{
    // libX11 at run time, as the framework loads it: nothing links it.
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using CloseDisplay = int (*) (void*);

    static const bool done = [] {
        void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return true;
        const auto openDisplay = (OpenDisplay) dlsym (x11, "XOpenDisplay");
        const auto internAtom = (InternAtom) dlsym (x11, "XInternAtom");
        const auto closeDisplay = (CloseDisplay) dlsym (x11, "XCloseDisplay");
        if (openDisplay != nullptr && internAtom != nullptr && closeDisplay != nullptr)
        {
            if (void* display = openDisplay (nullptr))
            {
                // Every atom the framework's window code takes only if it exists.
                for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                          "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                          "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL",
                                          "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_STATE_SKIP_TASKBAR",
                                          "_NET_WM_STATE_ABOVE", "_NET_WM_NAME", "_MOTIF_WM_HINTS" })
                    internAtom (display, name, 0);
                // The host's own connection keeps the server, and so the atoms, alive.
                closeDisplay (display);
            }
        }
        return true; // the library stays loaded, as the framework keeps it
    }();
    (void) done;
}
} // namespace VTX
