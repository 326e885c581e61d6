#pragma once

namespace VTX
{
// On an X server without a window manager no client may have interned WM_PROTOCOLS
// and the _NET_WM atoms yet. The framework looks them up only if they exist, each time
// it connects (as the first instance of a process starts, and again for the next one
// after the last has ended), and then sets window properties with atom 0; the server
// answers with BadAtom, and Xlib's default error handler ends the host's process.
//
// While a WindowManagerAtomsHeld lives, a connection of the plug-in's own holds them
// interned, as a window manager would have. Closing it at once is not enough: a
// server forgets its atoms when its last client leaves, which on a bare server
// happens whenever the host has no connection of its own at that moment (a host that
// connects only after creating the plug-in, or one whose first instance ended before
// it made the next, the framework's connection closing with it). Each instance of a
// format client holds one for its life, constructed before the framework's GUI
// initialiser, so the atoms exist whenever the framework connects and for as long as
// any editor of the process can open. One connection serves every holder of the
// process: the first opens it, the last closes it. Nothing without a display. Any
// thread (holders are counted under a lock; the host's main thread in practice).
class WindowManagerAtomsHeld
{
public:
    WindowManagerAtomsHeld() noexcept;
    ~WindowManagerAtomsHeld();
    WindowManagerAtomsHeld (const WindowManagerAtomsHeld&) = delete;
    WindowManagerAtomsHeld& operator= (const WindowManagerAtomsHeld&) = delete;
};

// Sets a top-level window's class hint (WM_CLASS), which desktops match to a desktop
// entry: the framework sets it only for its own application class. Through a
// connection of its own, so no X header reaches the caller. Message thread.
void setWindowClass (unsigned long window, const char* name, const char* className) noexcept;
} // namespace VTX
