#pragma once

namespace VTX
{
// On an X server without a window manager no client may have interned WM_PROTOCOLS
// and the _NET_WM atoms yet. The framework looks them up only if they exist, each time
// it connects (as the first editor of a process opens, and again for the next one
// after the last instance has ended and the framework's connection with it), and then
// sets window properties with atom 0; the server answers with BadAtom, and Xlib's
// default error handler ends the host's process.
//
// So before the framework connects for a window, beforeWindowOpens interns them on a
// connection of the plug-in's own, as a window manager would have, and that
// connection holds them while any WindowManagerAtomsHeld lives. Closing it at once is
// not enough: a server forgets its atoms when its last client leaves, which on a bare
// server happens whenever the host has no connection of its own (a host that connects
// only for a window, or between its instances). Each instance of a format client, and
// the standalone program's run, holds one for its life: an editor of the process can
// open again as long as one lives. One connection serves every holder of the process:
// the first window opens it, the last holder closes it.
//
// Nothing connects before a window is about to open: a process that never shows one (a
// sound server running the plug-in as a filter, a batch render, a headless host) has
// no X connection to lose, since Xlib ends any process whose X server goes away. Nothing
// without a display. Any thread (holders are counted under a lock; the host's main
// thread in practice).
class WindowManagerAtomsHeld
{
public:
    WindowManagerAtomsHeld() noexcept;
    ~WindowManagerAtomsHeld();
    WindowManagerAtomsHeld (const WindowManagerAtomsHeld&) = delete;
    WindowManagerAtomsHeld& operator= (const WindowManagerAtomsHeld&) = delete;

    // Interns the atoms on the process's connection, opening it unless it is open
    // (also when an earlier try found no display: it may be there now). Call it before
    // anything of a window reaches the framework, while a holder lives; without one
    // it does nothing.
    static void beforeWindowOpens() noexcept;
};

// Sets a top-level window's class hint (WM_CLASS), which desktops match to a desktop
// entry: the framework sets it only for its own application class. Through a
// connection of its own, so no X header reaches the caller. Message thread.
void setWindowClass (unsigned long window, const char* name, const char* className) noexcept;
} // namespace VTX
