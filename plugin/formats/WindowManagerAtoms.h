#pragma once

namespace VTX
{
// On an X server without a window manager no client may have interned WM_PROTOCOLS
// and the _NET_WM atoms yet. The framework looks them up only if they exist, once,
// when it first connects, and then sets window properties with atom 0; the server
// answers with BadAtom, and Xlib's default error handler ends the host's process.
// Interning them first, as a window manager would have, lets the window open. Call it
// before the framework first connects (before its GUI initialiser); once per process,
// nothing without a display. Message thread.
void internWindowManagerAtoms() noexcept;

// Sets a top-level window's class hint (WM_CLASS), which desktops match to a desktop
// entry: the framework sets it only for its own application class. Through a
// connection of its own, so no X header reaches the caller. Message thread.
void setWindowClass (unsigned long window, const char* name, const char* className) noexcept;

// The same for a program that is the X server's only client: a server forgets its
// atoms when its last client leaves, so this keeps its connection until it ends.
// Construct it before the framework first connects, end it once the framework's own
// connection is open (after its first window).
class WindowManagerAtomsHeld
{
public:
    WindowManagerAtomsHeld() noexcept;
    ~WindowManagerAtomsHeld();
    WindowManagerAtomsHeld (const WindowManagerAtomsHeld&) = delete;
    WindowManagerAtomsHeld& operator= (const WindowManagerAtomsHeld&) = delete;

private:
    void* display;
};
} // namespace VTX
