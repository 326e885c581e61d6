/*
 * Reaches Xlib through function pointers looked up at run time, and uses them for two separate
 * jobs. The holders' constructor and destructor only count under a mutex; the connection itself is
 * opened by beforeWindowOpens and closed when the count falls to zero. setWindowClass shares the
 * loaded functions but neither the count nor the held connection. Where the library, a needed
 * function or the display is not to be had, both jobs quietly do nothing.
 */
#include "WindowManagerAtoms.h"

#include <dlfcn.h>

#include <initializer_list>
#include <mutex>

namespace VTX
{
namespace
{
// libX11 at run time, as the framework loads it: nothing links it. The library stays
// loaded, as the framework keeps it.
struct X11
{
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using CloseDisplay = int (*) (void*);
    // Passed to Xlib by address, so the fields must keep the order and types of its XClassHint:
    // the name first, then the class.
    struct ClassHint
    {
        char* name;
        char* className;
    };
    using SetClassHint = int (*) (void*, unsigned long, ClassHint*);
    using Flush = int (*) (void*);

    X11()
    {
        if (void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
        {
            openDisplay = (OpenDisplay) dlsym (library, "XOpenDisplay");
            internAtom = (InternAtom) dlsym (library, "XInternAtom");
            closeDisplay = (CloseDisplay) dlsym (library, "XCloseDisplay");
            setClassHint = (SetClassHint) dlsym (library, "XSetClassHint");
            flush = (Flush) dlsym (library, "XFlush");
        }
    }
    // Leaves out setClassHint and flush, which only setWindowClass needs and checks for itself.
    bool usable() const noexcept { return openDisplay != nullptr && internAtom != nullptr && closeDisplay != nullptr; }

    OpenDisplay openDisplay = nullptr;
    InternAtom internAtom = nullptr;
    CloseDisplay closeDisplay = nullptr;
    SetClassHint setClassHint = nullptr;
    Flush flush = nullptr;
};

const X11& x11()
{
    // Loaded once, on the first call, under C++'s thread-safe static initialisation; a failed load
    // is not tried again in this process.
    static const X11 library;
    return library;
}

// A connection with every atom the framework's window code takes only if it exists
// interned, or nullptr.
void* connectAndIntern() noexcept
{
    const auto& x = x11();
    if (! x.usable())
        return nullptr;
    void* display = x.openDisplay (nullptr);
    if (display != nullptr)
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_STATE_SKIP_TASKBAR",
                                  "_NET_WM_STATE_ABOVE", "_NET_WM_NAME", "_MOTIF_WM_HINTS" })
            x.internAtom (display, name, 0);
    // The 0 passed above is only_if_exists, so a missing atom is created.
    return display;
}

// The process's one connection holding the atoms, and its holders.
struct HeldConnection
{
    std::mutex lock;
    int holders = 0;
    void* display = nullptr;
};

HeldConnection& held()
{
    static HeldConnection connection;
    return connection;
}
} // namespace

void setWindowClass (unsigned long window, const char* name, const char* className) noexcept
{
    const auto& x = x11();
    if (! x.usable() || x.setClassHint == nullptr || x.flush == nullptr || window == 0)
        return;
    // A window's ID is valid across the whole server, so a second connection can set its property.
    if (void* display = x.openDisplay (nullptr))
    {
        // Xlib takes the strings as char*, and only reads them.
        X11::ClassHint hint { const_cast<char*> (name), const_cast<char*> (className) };
        x.setClassHint (display, window, &hint);
        x.flush (display);
        x.closeDisplay (display);
    }
}

WindowManagerAtomsHeld::WindowManagerAtomsHeld() noexcept
{
    auto& connection = held();
    const std::lock_guard<std::mutex> holding (connection.lock);
    ++connection.holders;
}

WindowManagerAtomsHeld::~WindowManagerAtomsHeld()
{
    auto& connection = held();
    const std::lock_guard<std::mutex> holding (connection.lock);
    // With two holders the first to go leaves 1 and the connection stays; the second leaves 0 and
    // closes it. A non-null display implies that closeDisplay was found.
    if (--connection.holders == 0 && connection.display != nullptr)
    {
        x11().closeDisplay (connection.display);
        // Lets a later holder's window open a new connection instead of relying on the closed one.
        connection.display = nullptr;
    }
}

void WindowManagerAtomsHeld::beforeWindowOpens() noexcept
{
    auto& connection = held();
    const std::lock_guard<std::mutex> holding (connection.lock);
    // Without a holder no destructor would follow to close the connection.
    if (connection.holders > 0 && connection.display == nullptr)
        connection.display = connectAndIntern();
}
} // namespace VTX
