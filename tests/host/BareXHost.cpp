// The plainest host there is for the editors: Xlib and the plug-in's C entry points,
// nothing else (no toolkit, no window manager, no framework), on an X server no
// client has told about WM_PROTOCOLS or the _NET_WM atoms yet, as a fresh Xvfb is.
// It opens the CLAP or the LV2 editor in a window of its own, drags the WIDTH knob
// (gestures), gives the editor a new size as a host resizing its window does, and
// closes everything. An X error that reaches Xlib's default handler ends the process
// with a failure, as it ends a real host. With --order the host connects to the
// server only after it made the plug-in, or after a first instance ended: the server
// then has no client for a moment and forgets every atom. The LV2 editor is first opened
// and closed on a table of values the host holds on its ports, each a float step or
// so off what the plug-in makes of it (150 Hz plays as 149.99998 Hz): opening must
// write no port and send no touch, which would mark the host's session changed and
// write automation in a Write pass. With the LV2 editor open it also applies a
// bundled preset's state: the editor must not send the preset's values back to the
// host as the user's edits (port writes or touch gestures) either.
//
//   halcyra_bare_x_host --clap=LIBRARY [--order=plugin-first|second-instance]
//   halcyra_bare_x_host --lv2=BUNDLE_FOLDER [--without-instance-access] [--order=...]
// Exit 0: the editor opened and closed; 77: the server is not bare (a test that would
// prove nothing); 1: anything else.
#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <lv2/core/lv2.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "HeldValues.h"
#include "PlainClapHost.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace plainclap = VTX::test::plainclap;

namespace
{
constexpr const char* lv2Uri = HALCYRA_LV2_URI;
constexpr const char* clapId = HALCYRA_CLAP_ID;

int fail (const char* what)
{
    std::fprintf (stderr, "bare X host: %s\n", what);
    return 1;
}

struct Window
{
    Display* display = nullptr;
    ::Window window = 0;

    Window()
    {
        // A server that has just lost its last client resets, and takes no connection
        // for a moment.
        for (int attempt = 0; attempt < 40 && display == nullptr; ++attempt)
            if ((display = XOpenDisplay (nullptr)) == nullptr)
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 820, 570, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~Window()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    // The host's main loop for a while: its events, and `tick` every 10 ms.
    template <typename Tick>
    void run (int milliseconds, Tick tick)
    {
        for (int t = 0; t < milliseconds; t += 10)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }
            tick();
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
};

// The connection that found the server bare. While it is open the server keeps its
// atoms; each order closes it where the server may first lose every client.
Display* probe = nullptr;

// Closes it, and, where no other client is left, lets the server reset and forget
// every atom before the host goes on.
void endProbe (bool serverMayReset)
{
    if (probe != nullptr)
        XCloseDisplay (probe);
    probe = nullptr;
    if (serverMayReset)
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
}

// --- CLAP ------------------------------------------------------------------------
// The user drags WIDTH up by 60 pixels (the knob's centre in design pixels at 100 %):
// gestures and values from the editor. False when the server has no XTEST.
bool dragWidth (Window& window, const std::function<void (int)>& idleFor)
{
    int events = 0, base = 0;
    if (! XQueryExtension (window.display, "XTEST", &base, &events, &base))
        return false;
    XTestFakeMotionEvent (window.display, -1, 205, 441, CurrentTime);
    idleFor (100);
    XTestFakeButtonEvent (window.display, Button1, True, CurrentTime);
    idleFor (100);
    for (int step = 1; step <= 6; ++step)
    {
        XTestFakeMotionEvent (window.display, -1, 205, 441 - 10 * step, CurrentTime);
        idleFor (50);
    }
    XTestFakeButtonEvent (window.display, Button1, False, CurrentTime);
    idleFor (300);
    return true;
}

// How the host comes to be the X server's only client when the editor opens. Between
// the plug-in's start and the editor, the server may lose every client and forget
// its atoms.
enum class Order
{
    windowFirst,    // the host's window first, as most hosts with a window do
    pluginFirst,    // the plug-in made before the host connects (a host that opens its window later)
    secondInstance, // an instance made and ended with no connection of the host's (a scan), then the real one
};

int runClap (const std::string& library, Order order)
{
    std::optional<Window> window;
    if (order == Order::windowFirst)
    {
        window.emplace();
        endProbe (false);
    }
    else if (order == Order::pluginFirst)
    {
        endProbe (true);
    }
    void* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return fail (dlerror());
    const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr || ! entry->init (library.c_str()))
        return fail ("no CLAP entry");
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    auto host = plainclap::host ("bare X host");

    if (order == Order::secondInstance)
    {
        const auto* scanned = factory->create_plugin (factory, &host, clapId);
        if (scanned == nullptr || ! scanned->init (scanned))
            return fail ("the plug-in would not start");
        scanned->destroy (scanned);
        endProbe (true);
    }
    const auto* plugin = factory->create_plugin (factory, &host, clapId);
    if (plugin == nullptr || ! plugin->init (plugin))
        return fail ("the plug-in would not start");
    const auto* gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    const auto* onTimer = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    if (gui == nullptr || onTimer == nullptr)
        return fail ("no editor");
    if (! window)
        window.emplace();
    if (window->display == nullptr)
        return fail ("no X display");

    if (! gui->create (plugin, CLAP_WINDOW_API_X11, false))
        return fail ("the editor would not open");
    clap_window_t parent { CLAP_WINDOW_API_X11, {} };
    parent.x11 = window->window;
    if (! gui->set_parent (plugin, &parent) || ! gui->show (plugin))
        return fail ("the editor would not embed");
    const auto idleFor = [&] (int milliseconds) {
        window->run (milliseconds, [&] { plainclap::runTimers (plugin, onTimer); });
    };
    idleFor (500);
    dragWidth (*window, idleFor);
    // The host makes its window larger and gives the editor the size.
    XResizeWindow (window->display, window->window, 1230, 855);
    if (! gui->set_size (plugin, 1230, 855))
        return fail ("the editor refused 150 %");
    idleFor (300);
    gui->destroy (plugin);
    plugin->destroy (plugin);
    entry->deinit();
    std::puts ("the CLAP editor opened, took a drag and a new size, and closed");
    return 0;
}

// --- LV2 -------------------------------------------------------------------------
std::vector<std::string> uris;

LV2_URID map (LV2_URID_Map_Handle, const char* uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) i + 1;
    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

int writes = 0, touches = 0; // what the editor sent the host
float widthWritten = 1.0f;   // the last Width the editor sent

// The ports in the description's order: the stereo pair in and out, then Mono Maker,
// Slope, Width, Air, the host's enable switch, Output, Mono Check, Delta and Mono Guard.
constexpr uint32_t widthPort = 6;
using Controls = std::array<float, 9>;
constexpr Controls defaults { 120.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
Controls controls = defaults;

// The side (L - R) / 2 of a 2 kHz side-only sine through the instance, against the
// input's, in dB over the last half of a second.
double sideGainDb (const LV2_Descriptor* descriptor, LV2_Handle instance)
{
    constexpr int n = 512, blocks = 94;
    std::vector<float> l (n), r (n);
    double in = 0.0, out = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < n; ++i)
        {
            l[(size_t) i] = 0.5f * (float) std::sin (6.283185307179586 * 2000.0 * (b * n + i) / 48000.0);
            r[(size_t) i] = -l[(size_t) i];
        }
        if (b >= blocks / 2)
            for (int i = 0; i < n; ++i)
                in += (double) l[(size_t) i] * l[(size_t) i];
        for (uint32_t port : { 0u, 2u })
            descriptor->connect_port (instance, port, l.data());
        for (uint32_t port : { 1u, 3u })
            descriptor->connect_port (instance, port, r.data());
        descriptor->run (instance, n);
        if (b >= blocks / 2)
            for (int i = 0; i < n; ++i)
            {
                const double side = 0.5 * ((double) l[(size_t) i] - r[(size_t) i]);
                out += side * side;
            }
    }
    return 10.0 * std::log10 (out / in);
}

int runLv2 (const std::string& bundle, bool instanceAccess, Order order)
{
    std::optional<Window> window;
    if (order == Order::windowFirst)
    {
        window.emplace();
        endProbe (false);
    }
    else if (order == Order::pluginFirst)
    {
        endProbe (true);
    }
    const auto library = bundle + "/libHalcyra.so";
    void* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return fail (dlerror());
    const auto descriptorOf = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (handle, "lv2_descriptor"));
    const auto uiDescriptorOf = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (dlsym (handle, "lv2ui_descriptor"));
    if (descriptorOf == nullptr || uiDescriptorOf == nullptr)
        return fail ("no LV2 entry points");
    const auto* descriptor = descriptorOf (0);
    const auto* uiDescriptor = uiDescriptorOf (0);

    LV2_URID_Map urids { nullptr, map };
    const LV2_Feature mapFeature { LV2_URID__map, &urids };
    const LV2_Feature* features[] = { &mapFeature, nullptr };
    if (order == Order::secondInstance)
    {
        auto* scanned = descriptor->instantiate (descriptor, 48000.0, bundle.c_str(), features);
        if (scanned == nullptr)
            return fail ("the plug-in would not start");
        descriptor->cleanup (scanned);
        endProbe (true);
    }
    auto* instance = descriptor->instantiate (descriptor, 48000.0, bundle.c_str(), features);
    if (instance == nullptr)
        return fail ("the plug-in would not start");
    if (! window)
        window.emplace();
    if (window->display == nullptr)
        return fail ("no X display");

    const LV2_Feature parentFeature { LV2_UI__parent, (void*) (uintptr_t) window->window };
    const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance };
    const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
    LV2UI_Touch touch { nullptr, [] (LV2UI_Feature_Handle, uint32_t, bool) { ++touches; } };
    const LV2_Feature touchFeature { LV2_UI__touch, &touch };
    // A host that runs its UIs apart from the instance offers no instance-access.
    const LV2_Feature* uiFeatures[] = { &mapFeature, &parentFeature, &idleFeature, &touchFeature,
                                        instanceAccess ? &instanceFeature : nullptr, nullptr };
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface));
    LV2UI_Handle ui = nullptr;
    const auto openEditor = [&] {
        LV2UI_Widget widget = nullptr;
        ui = uiDescriptor->instantiate (uiDescriptor, lv2Uri, bundle.c_str(),
                                        [] (LV2UI_Controller, uint32_t port, uint32_t, uint32_t, const void* value) {
                                            // The host takes nothing: its ports keep their values,
                                            // as Ardour's do in automation Play mode.
                                            ++writes;
                                            if (port == widthPort)
                                                widthWritten = *static_cast<const float*> (value);
                                        },
                                        nullptr, &widget, uiFeatures);
        // The host's values, as a host tells a UI of its ports.
        if (ui != nullptr)
            for (uint32_t i = 0; i < controls.size(); ++i)
                uiDescriptor->port_event (ui, 4 + i, sizeof (float), 0, &controls[i]);
        return ui != nullptr;
    };
    const auto idleFor = [&] (int milliseconds) {
        window->run (milliseconds, [&] {
            if (idle != nullptr)
                idle->idle (ui);
        });
    };
    for (uint32_t i = 0; i < controls.size(); ++i)
        descriptor->connect_port (instance, 4 + i, &controls[i]);

    // The host holds these values on its ports and has run a block on them; the editor
    // opens, stays a moment and closes, telling the host nothing (once, in the host's
    // usual order).
    for (const auto& v : VTX::test::host::heldValues)
    {
        if (order != Order::windowFirst)
            break;
        controls = { v.monoFreq, v.slope, v.width, v.air, 1.0f - v.bypass, v.output, v.monoCheck, v.delta, v.monoGuard };
        std::vector<float> silence (256);
        for (uint32_t port : { 0u, 1u, 2u, 3u })
            descriptor->connect_port (instance, port, silence.data());
        descriptor->run (instance, (uint32_t) silence.size());
        writes = touches = 0;
        if (! openEditor())
            return fail ("the editor would not open");
        idleFor (300);
        uiDescriptor->cleanup (ui);
        if (writes != 0 || touches != 0)
        {
            std::fprintf (stderr, "bare X host: opening the editor on Mono Maker %.1f Hz sent %d port writes and %d touches\n",
                          (double) v.monoFreq, writes, touches);
            return 1;
        }
    }
    if (order == Order::windowFirst)
        std::printf ("the editor opened on %d sets of the host's values and wrote nothing\n",
                     (int) std::size (VTX::test::host::heldValues));

    controls = defaults;
    if (! openEditor())
        return fail ("the editor would not open");
    idleFor (500);

    // The user drags WIDTH up while the host keeps its port at 1: Width 1 plays.
    // Again, should the editor not have been on screen yet (a slow sanitizer build, a
    // busy machine), for up to a minute.
    bool dragged = true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (1);
    while (widthWritten < 1.1f && dragged && std::chrono::steady_clock::now() < giveUp)
        dragged = dragWidth (*window, idleFor);
    if (dragged)
    {
        if (widthWritten < 1.1f)
            return fail ("the drag did not reach the WIDTH knob");
        const double gain = sideGainDb (descriptor, instance);
        std::printf ("the editor asked for Width %.2f; the host kept 1; the side plays at %+.3f dB\n", widthWritten, gain);
        if (std::abs (gain) > 0.05)
            return fail ("the editor's Width plays although the host kept its port");
    }

    // The host makes its window larger and gives the editor the size.
    XResizeWindow (window->display, window->window, 1230, 855);
    if (const auto* resize = static_cast<const LV2UI_Resize*> (uiDescriptor->extension_data (LV2_UI__resize)))
        resize->ui_resize (ui, 1230, 855);
    idleFor (300);

    // A bundled preset from the host's menu: its state names the preset.
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    if (state == nullptr)
        return fail ("no state interface");
    writes = touches = 0;
    const auto retrieve = [] (LV2_State_Handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        static const char presetName[] = "Supersaw Wide";
        if (key != map (nullptr, (std::string (lv2Uri) + ":FactoryPreset").c_str()))
            return nullptr;
        *size = sizeof (presetName);
        *type = map (nullptr, LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return presetName;
    };
    if (state->restore (instance, retrieve, nullptr, 0, features) != LV2_STATE_SUCCESS)
        return fail ("the bundled preset was not restored");
    idleFor (500);
    if (writes != 0 || touches != 0)
    {
        std::fprintf (stderr, "bare X host: the editor sent a preset the host applied back as %d port writes and %d touches\n",
                      writes, touches);
        return 1;
    }
    uiDescriptor->cleanup (ui);
    descriptor->cleanup (instance);
    std::puts ("the LV2 editor opened and closed");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    std::string clap, lv2;
    bool instanceAccess = true;
    Order order = Order::windowFirst;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind ("--clap=", 0) == 0)
            clap = arg.substr (7);
        else if (arg.rfind ("--lv2=", 0) == 0)
            lv2 = arg.substr (6);
        else if (arg == "--without-instance-access")
            instanceAccess = false;
        else if (arg == "--order=plugin-first")
            order = Order::pluginFirst;
        else if (arg == "--order=second-instance")
            order = Order::secondInstance;
    }
    if (clap.empty() == lv2.empty())
        return fail ("usage: halcyra_bare_x_host --clap=LIBRARY | --lv2=BUNDLE_FOLDER");

    // Only a server no client has told about the window manager's atoms proves anything.
    probe = XOpenDisplay (nullptr);
    if (probe == nullptr)
        return fail ("no X display");
    if (XInternAtom (probe, "WM_PROTOCOLS", True) != None)
    {
        std::puts ("the X server knows WM_PROTOCOLS already: not a bare server");
        return 77;
    }
    return clap.empty() ? runLv2 (lv2, instanceAccess, order) : runClap (clap, order);
}
