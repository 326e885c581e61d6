// A host whose window a tiling window manager sizes (i3, started by
// tests/support/with-xvfb.sh --window-manager): Xlib and the plug-in's C entry points.
// The host keeps the area it gives the editor (the editor's parent window) as large as
// its own window and hands the size on as hosts do:
//   - lv2-follow: not at all, as jalv's GTK wrapper under i3 did when it looked for the
//     plug-in's window before it was there: the editor must follow the area itself;
//   - lv2-edge-by-edge: it resizes the plug-in's window to the area, the width first and
//     then the height, as GTK's layout passes in that wrapper do;
//   - lv2-gtk-box: as jalv.gtk3's window lays out the plug-in's area (a vertical box): the
//     area as wide as the window and at least as tall as the editor's smallest height
//     (its size hints) or the height it asked for (ui:resize), past the window's bottom
//     if need be, the editor's window resized to it as suil's wrapper does (within its
//     size hints, centred); the editor opens at 200 %, which the tile refuses. On a
//     1920 x 1080 screen the tile is wide enough for 200 % and too low: the area grew to
//     1140 rows, and the editor took that for its growth; on 1280 x 1024, the 200 %
//     window centred in the narrower area stayed 182 pixels left of it;
//   - clap-edge-by-edge: set_size, the width first and then the height.
// Each time the editor must show the whole design scaled to fit the area, centred, with
// bands of its background colour beside it, and nothing cropped.
//
//   halcyra_tiled_host --lv2=BUNDLE_FOLDER --clap=LIBRARY [--case=NAME] (one case only)
// Exit 0: every case showed the whole design; 77: no window manager tiles the window;
// 1: anything else.
#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "PlainClapHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace plainclap = VTX::test::plainclap;

namespace
{
constexpr const char* lv2Uri = HALCYRA_LV2_URI;
constexpr const char* clapId = HALCYRA_CLAP_ID;
constexpr int designWidth = 820, designHeight = 570;
constexpr unsigned long background = 0x0b0b0f; // the editor's darkest surface, its bands' colour

int fail (const std::string& what)
{
    std::fprintf (stderr, "tiled host: %s\n", what.c_str());
    return 1;
}

struct Size
{
    int width = 0, height = 0;
    bool operator== (const Size& o) const { return width == o.width && height == o.height; }
    bool operator!= (const Size& o) const { return ! (*this == o); }
};

Size sizeOf (Display* display, ::Window window)
{
    XWindowAttributes a;
    if (XGetWindowAttributes (display, window, &a) == 0)
        return {};
    return { a.width, a.height };
}

// The host's top-level window, which i3 tiles, and the area in it for the editor.
struct HostWindow
{
    Display* display = nullptr;
    ::Window frame = 0, area = 0;

    explicit HostWindow (Display* d) : display (d)
    {
        frame = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, designWidth, designHeight, 0, 0, 0);
        XSelectInput (display, frame, StructureNotifyMask);
        area = XCreateSimpleWindow (display, frame, 0, 0, designWidth, designHeight, 0, 0, 0);
        XMapWindow (display, area);
        XSync (display, False);
    }

    ~HostWindow()
    {
        XDestroyWindow (display, frame);
        XSync (display, False);
    }

    void show()
    {
        XMapWindow (display, frame);
        XSync (display, False);
    }

    // The plug-in's window in the area (the area's one child).
    ::Window editor() const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        ::Window found = 0;
        if (XQueryTree (display, area, &root, &parent, &children, &count) != 0 && count > 0)
            found = children[count - 1];
        if (children != nullptr)
            XFree (children);
        return found;
    }

    // The host's main loop for a while: the area follows the frame (no more, unless
    // `layout` says otherwise), and `tick` runs every 10 ms.
    void run (int milliseconds, const std::function<void()>& tick)
    {
        for (int t = 0; t < milliseconds; t += 10)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                if (event.type == ConfigureNotify && event.xconfigure.window == frame)
                    layOut ({ event.xconfigure.width, event.xconfigure.height });
            }
            // A host that lays its window out by what the editor asks for does so
            // again whenever that changes.
            if (layout)
                layOut (sizeOf (display, frame));
            tick();
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    void layOut (Size frameSize)
    {
        const auto wanted = layout ? layout (frameSize) : frameSize;
        if (wanted.width <= 0 || wanted.height <= 0 || sizeOf (display, area) == wanted)
            return;
        XResizeWindow (display, area, (unsigned) wanted.width, (unsigned) wanted.height);
        if (onAreaResized)
            onAreaResized (wanted);
    }

    std::function<void (Size)> onAreaResized;
    std::function<Size (Size frame)> layout; // the area's size for the frame's, when not the frame's
};

// The smallest size a window's size hints ask for (none: 0 x 0).
Size smallestSizeOf (Display* display, ::Window window)
{
    XSizeHints hints {};
    long supplied = 0;
    if (window == 0 || XGetWMNormalHints (display, window, &hints, &supplied) == 0 || (hints.flags & PMinSize) == 0)
        return {};
    return { hints.min_width, hints.min_height };
}

// The brightest gold pixel's row in column x between two rows: the rule under the
// header, at row 72 of the design.
int goldRuleRow (XImage* image, int x, int fromY, int toY)
{
    int best = -1, bestSum = 0;
    for (int y = std::max (0, fromY); y <= toY && y < image->height; ++y)
    {
        const auto p = XGetPixel (image, x, y);
        const int r = (int) ((p >> 16) & 0xff), g = (int) ((p >> 8) & 0xff), b = (int) (p & 0xff);
        if (r > 180 && g > 140 && b < 120 && r + g + b > bestSum)
        {
            best = y;
            bestSum = r + g + b;
        }
    }
    return best;
}

// What is wrong with the picture in the area, or nothing: the design scaled by the
// smaller of the area's two ratios, centred, the bands of the background colour.
std::string checkPicture (HostWindow& host)
{
    const auto area = sizeOf (host.display, host.area);
    const auto frame = sizeOf (host.display, host.frame);
    const auto shown = sizeOf (host.display, host.editor());
    if (area.width > frame.width || area.height > frame.height)
        return "the host's area is " + std::to_string (area.width) + " x " + std::to_string (area.height) + ", past its window's "
               + std::to_string (frame.width) + " x " + std::to_string (frame.height);
    if (shown != area)
        return "the editor's window is " + std::to_string (shown.width) + " x " + std::to_string (shown.height) + " in an area of "
               + std::to_string (area.width) + " x " + std::to_string (area.height);
    {
        XWindowAttributes a;
        if (XGetWindowAttributes (host.display, host.editor(), &a) != 0 && (a.x != 0 || a.y != 0))
            return "the editor's window is at " + std::to_string (a.x) + ", " + std::to_string (a.y) + " in the host's area";
    }

    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates (host.display, host.area, DefaultRootWindow (host.display), 0, 0, &x, &y, &child);
    XImage* image = XGetImage (host.display, DefaultRootWindow (host.display), x, y, (unsigned) area.width,
                               (unsigned) area.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return "no picture of the area";

    const double scale = std::min ((double) area.width / designWidth, (double) area.height / designHeight);
    const int left = (int) std::lround ((area.width - designWidth * scale) / 2.0);
    const int top = (int) std::lround ((area.height - designHeight * scale) / 2.0);
    std::string wrong;
    const auto expectBackground = [&] (int px, int py, const char* where) {
        if (XGetPixel (image, px, py) != background && wrong.empty())
            wrong = std::string ("no background colour ") + where;
    };
    // The bands: beside the design where the area is wider, above and below it where
    // it is taller.
    if (left >= 4)
        for (int py : { area.height / 4, area.height / 2, 3 * area.height / 4 })
        {
            expectBackground (left / 2, py, "in the left band");
            expectBackground (area.width - 1 - left / 2, py, "in the right band");
        }
    if (top >= 4)
        for (int px : { area.width / 4, area.width / 2, 3 * area.width / 4 })
        {
            expectBackground (px, top / 2, "in the top band");
            expectBackground (px, area.height - 1 - top / 2, "in the bottom band");
        }
    // The design at the scale that fits, not cropped: the rule under the header at its
    // scaled row, and the emblem at the lower right (its centre at 773, 548) inside.
    const int rule = top + (int) std::lround (72.0 * scale);
    const int found = goldRuleRow (image, area.width / 2, rule - 20, rule + 20);
    if (wrong.empty() && std::abs (found - rule) > 2)
        wrong = "the rule under the header at row " + std::to_string (found) + ", not " + std::to_string (rule);
    const int ex = left + (int) std::lround (773.0 * scale), ey = top + (int) std::lround (548.0 * scale);
    if (wrong.empty() && (ex >= area.width || ey >= area.height || XGetPixel (image, ex, ey) == background))
        wrong = "no emblem at the design's lower right";
    XDestroyImage (image);
    return wrong.empty() ? wrong
                         : wrong + " (area " + std::to_string (area.width) + " x " + std::to_string (area.height) + ", scale "
                               + std::to_string (scale) + ")";
}

// Runs the host until the picture is right or 10 s have passed (a slow first paint).
std::string settleAndCheck (HostWindow& host, const std::function<void()>& tick)
{
    std::string wrong;
    for (int tries = 0; tries < 50; ++tries)
    {
        host.run (200, tick);
        if ((wrong = checkPicture (host)).empty())
            return {};
    }
    return wrong;
}

// Until i3 has tiled the host's window: false when nothing resizes it.
bool waitForTheTile (HostWindow& host, const std::function<void()>& tick)
{
    for (int t = 0; t < 50; ++t)
    {
        host.run (100, tick);
        if (sizeOf (host.display, host.frame) != Size { designWidth, designHeight })
            return true;
    }
    return false;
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

enum class Lv2Host
{
    follows,
    edgeByEdge,
    gtkBox
};

// A configuration folder whose remembered window size is 200 %, while it lives.
struct Remembered200
{
    std::string folder;

    Remembered200()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halcyra-tiled-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            return;
        folder = pattern;
        const auto plugin = folder + "/Veltrax/Halcyra";
        if (std::system (("mkdir -p '" + plugin + "'").c_str()) != 0)
            return;
        std::ofstream (plugin + "/window.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WINDOW scale=\"2.00\"/>\n";
        setenv ("XDG_CONFIG_HOME", folder.c_str(), 1);
    }

    ~Remembered200()
    {
        unsetenv ("XDG_CONFIG_HOME");
        if (! folder.empty())
            std::system (("rm -rf '" + folder + "'").c_str());
    }
};

int runLv2 (Display* display, const std::string& bundle, Lv2Host kind)
{
    const bool edgeByEdge = kind != Lv2Host::follows;
    std::unique_ptr<Remembered200> at200;
    if (kind == Lv2Host::gtkBox)
        at200 = std::make_unique<Remembered200>();

    const auto library = bundle + "/libHalcyra.so";
    void* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return fail (dlerror());
    const auto uiDescriptorOf = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (dlsym (handle, "lv2ui_descriptor"));
    if (uiDescriptorOf == nullptr)
        return fail ("no LV2 UI entry point");
    const auto* uiDescriptor = uiDescriptorOf (0);
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface));

    HostWindow host (display);
    LV2_URID_Map urids { nullptr, map };
    const LV2_Feature mapFeature { LV2_URID__map, &urids };
    const LV2_Feature parentFeature { LV2_UI__parent, (void*) (uintptr_t) host.area };
    // The host grows its area to what the editor asks, as GTK grows a window to a
    // child's request; the window manager has the last word on the frame.
    struct Asked
    {
        HostWindow* host;
        Size size;
    } asked { &host, {} };
    LV2UI_Resize resize { &asked, [] (LV2UI_Feature_Handle h, int width, int height) {
                             auto* a = static_cast<Asked*> (h);
                             a->size = { width, height };
                             XResizeWindow (a->host->display, a->host->frame, (unsigned) width, (unsigned) height);
                             return 0;
                         } };
    const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
    const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
    const LV2_Feature* features[] = { &mapFeature, &parentFeature, &resizeFeature, &idleFeature, nullptr };

    LV2UI_Widget widget = nullptr;
    auto* ui = uiDescriptor->instantiate (uiDescriptor, lv2Uri, bundle.c_str(), [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                          nullptr, &widget, features);
    if (ui == nullptr)
        return fail ("the LV2 editor would not open");
    const auto tick = [&] {
        if (idle != nullptr)
            idle->idle (ui);
    };
    if (kind == Lv2Host::gtkBox)
        host.layout = [&] (Size frame) {
            const auto smallest = smallestSizeOf (display, host.editor());
            return Size { frame.width, std::max ({ frame.height, smallest.height, asked.size.height }) };
        };
    if (edgeByEdge)
        host.onAreaResized = [&] (Size area) {
            const auto editor = host.editor();
            XResizeWindow (display, editor, (unsigned) area.width, (unsigned) sizeOf (display, editor).height);
            host.run (50, tick);
            if (kind != Lv2Host::gtkBox)
            {
                XResizeWindow (display, editor, (unsigned) area.width, (unsigned) area.height);
                return;
            }
            // suil's wrapper: the area's size within the window's smallest and largest
            // sizes, centred in the area (a larger window's corner left of and above it).
            XSizeHints hints {};
            long supplied = 0;
            Size size = area;
            if (XGetWMNormalHints (display, editor, &hints, &supplied) != 0)
            {
                if ((hints.flags & PMaxSize) != 0)
                    size = { std::min (size.width, hints.max_width), std::min (size.height, hints.max_height) };
                if ((hints.flags & PMinSize) != 0)
                    size = { std::max (size.width, hints.min_width), std::max (size.height, hints.min_height) };
            }
            XMoveResizeWindow (display, editor, (area.width - size.width) / 2, (area.height - size.height) / 2, (unsigned) size.width,
                               (unsigned) size.height);
        };
    host.show();
    if (! waitForTheTile (host, tick))
    {
        uiDescriptor->cleanup (ui);
        std::puts ("no window manager resized the host's window");
        return 77;
    }
    const auto wrong = settleAndCheck (host, tick);
    uiDescriptor->cleanup (ui);
    const char* how = kind == Lv2Host::gtkBox ? "laid out as a GTK box, opened at 200 %"
                      : edgeByEdge             ? "the host resizing the editor edge by edge"
                                               : "the host's window followed";
    if (! wrong.empty())
        return fail (std::string ("LV2, ") + how + ": " + wrong);
    std::printf ("LV2 (%s): the whole design, scaled to the tile and centred\n", how);
    return 0;
}

// --- CLAP ------------------------------------------------------------------------
int runClap (Display* display, const std::string& library)
{
    void* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return fail (dlerror());
    const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr || ! entry->init (library.c_str()))
        return fail ("no CLAP entry");
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    auto host = plainclap::host ("tiled host");

    const auto* plugin = factory->create_plugin (factory, &host, clapId);
    if (plugin == nullptr || ! plugin->init (plugin))
        return fail ("the plug-in would not start");
    const auto* gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    const auto* onTimer = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    if (gui == nullptr || onTimer == nullptr || ! gui->create (plugin, CLAP_WINDOW_API_X11, false))
        return fail ("no CLAP editor");

    HostWindow window (display);
    clap_window_t parent { CLAP_WINDOW_API_X11, {} };
    parent.x11 = window.area;
    if (! gui->set_parent (plugin, &parent) || ! gui->show (plugin))
        return fail ("the CLAP editor would not embed");
    const auto tick = [&] { plainclap::runTimers (plugin, onTimer); };
    window.onAreaResized = [&] (Size area) {
        std::uint32_t w = 0, h = 0;
        gui->get_size (plugin, &w, &h);
        gui->set_size (plugin, (std::uint32_t) area.width, h);
        window.run (50, tick);
        gui->set_size (plugin, (std::uint32_t) area.width, (std::uint32_t) area.height);
    };
    window.show();
    std::string wrong = waitForTheTile (window, tick) ? settleAndCheck (window, tick) : "no window manager resized the host's window";
    gui->destroy (plugin);
    plugin->destroy (plugin);
    entry->deinit();
    if (! wrong.empty())
        return fail ("CLAP, set_size edge by edge: " + wrong);
    std::puts ("CLAP (edge by edge): the whole design, scaled to the tile and centred");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    std::string clap, lv2, only;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind ("--clap=", 0) == 0)
            clap = arg.substr (7);
        else if (arg.rfind ("--lv2=", 0) == 0)
            lv2 = arg.substr (6);
        else if (arg.rfind ("--case=", 0) == 0)
            only = arg.substr (7);
    }
    if (clap.empty() || lv2.empty())
        return fail ("usage: halcyra_tiled_host --lv2=BUNDLE_FOLDER --clap=LIBRARY");
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("no X display");

    const std::pair<const char*, std::function<int()>> cases[] = {
        { "lv2-follow", [&] { return runLv2 (display, lv2, Lv2Host::follows); } },
        { "lv2-edge-by-edge", [&] { return runLv2 (display, lv2, Lv2Host::edgeByEdge); } },
        { "lv2-gtk-box", [&] { return runLv2 (display, lv2, Lv2Host::gtkBox); } },
        { "clap-edge-by-edge", [&] { return runClap (display, clap); } },
    };
    int result = 0;
    for (const auto& [name, run] : cases)
        if (result == 0 && (only.empty() || only == name))
            result = run();
    XCloseDisplay (display);
    return result;
}
