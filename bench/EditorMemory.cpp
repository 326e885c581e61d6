// What the editor costs its host in resident memory: a host of nothing but Xlib and the
// CLAP entry points (no toolkit, no framework of its own, so every byte it gains is the
// plug-in's), on the X server of $DISPLAY (bench/editor-memory.sh runs it under Xvfb).
//
//   halcyra_editor_memory --clap=LIBRARY [--percent=100|200] [--windows=N]
//
// It loads the library, makes N instances (10 by default), then opens the editor of the
// first one at the size asked for (the host sets 820 x 570 times percent / 100, as a host
// does that sizes its plug-in windows) in an X window of its own, runs its main loop for
// a second, and opens the other N - 1 editors the same way. It prints the process's
// resident memory (/proc/self/status: VmRSS, and its anonymous, file-backed and shared
// memory parts) before any editor, then a second after the first one opened and 4 s
// later, and the same after the N-th (the framework keeps a window's backing image, as
// large as the window, until 3 s after its last paint: a window that shows sound
// repaints 30 times a second and keeps it), and how long each open took. It never
// passes or fails on a figure: exit 0 once every editor opened and closed.
#include <clap/entry.h>
#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* clapId = HALCYRA_CLAP_ID;
constexpr int designWidth = 820, designHeight = 570;

int fail (const std::string& what)
{
    std::fprintf (stderr, "editor memory: %s\n", what.c_str());
    return 1;
}

// Resident memory of this process, in kB, from /proc/self/status.
struct Resident
{
    long total = 0, anonymous = 0, file = 0, shared = 0;

    static Resident now()
    {
        Resident r;
        std::ifstream status ("/proc/self/status");
        for (std::string line; std::getline (status, line);)
        {
            auto field = [&] (const char* key, long& value) {
                if (line.rfind (key, 0) == 0)
                    value = std::stol (line.substr (std::strlen (key)));
            };
            field ("VmRSS:", r.total);
            field ("RssAnon:", r.anonymous);
            field ("RssFile:", r.file);
            field ("RssShmem:", r.shared);
        }
        return r;
    }
};

void report (const char* what, const Resident& r, const Resident& base)
{
    auto mb = [] (long kB) { return (double) kB / 1024.0; };
    std::printf ("%-44s %7.1f MB  (%+7.1f MB: anonymous %+6.1f, file %+6.1f, shared %+6.1f)\n", what, mb (r.total),
                 mb (r.total - base.total), mb (r.anonymous - base.anonymous), mb (r.file - base.file),
                 mb (r.shared - base.shared));
}

std::vector<clap_id> timers;

const clap_host_timer_support_t timerSupport {
    [] (const clap_host_t*, uint32_t, clap_id* id) {
        *id = (clap_id) timers.size() + 1;
        timers.push_back (*id);
        return true;
    },
    [] (const clap_host_t*, clap_id id) {
        for (auto& i : timers)
            if (i == id)
                i = CLAP_INVALID_ID;
        return true;
    },
};

struct Instance
{
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* onTimer = nullptr;
    ::Window window = 0;
    bool open = false;
};
} // namespace

int main (int argc, char** argv)
{
    std::string library;
    int percent = 100, windows = 10;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind ("--clap=", 0) == 0)
            library = arg.substr (7);
        else if (arg.rfind ("--percent=", 0) == 0)
            percent = std::stoi (arg.substr (10));
        else if (arg.rfind ("--windows=", 0) == 0)
            windows = std::stoi (arg.substr (10));
        else
            return fail ("usage: halcyra_editor_memory --clap=LIBRARY [--percent=100|200] [--windows=N]");
    }
    if (library.empty() || windows < 1 || percent < 100 || percent > 200)
        return fail ("usage: halcyra_editor_memory --clap=LIBRARY [--percent=100|200] [--windows=N]");

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("no X display");
    const auto width = (uint32_t) (designWidth * percent / 100), height = (uint32_t) (designHeight * percent / 100);

    // The host's main loop: its X events, the plug-in's timers every 10 ms.
    std::vector<Instance> instances ((size_t) windows);
    auto run = [&] (int milliseconds) {
        for (int t = 0; t < milliseconds; t += 10)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }
            for (auto& instance : instances)
                if (instance.open)
                    for (auto id : timers)
                        if (id != CLAP_INVALID_ID)
                            instance.onTimer->on_timer (instance.plugin, id);
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    };

    const Resident start = Resident::now();
    void* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return fail (dlerror());
    const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr || ! entry->init (library.c_str()))
        return fail ("no CLAP entry");
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    clap_host_t host {};
    host.clap_version = CLAP_VERSION;
    host.name = "editor memory";
    host.vendor = "";
    host.url = "";
    host.version = "1";
    host.get_extension = [] (const clap_host_t*, const char* id) -> const void* {
        return std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0 ? &timerSupport : nullptr;
    };
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t*) {};

    for (auto& instance : instances)
    {
        instance.plugin = factory->create_plugin (factory, &host, clapId);
        if (instance.plugin == nullptr || ! instance.plugin->init (instance.plugin))
            return fail ("the plug-in would not start");
        instance.gui = static_cast<const clap_plugin_gui_t*> (instance.plugin->get_extension (instance.plugin, CLAP_EXT_GUI));
        instance.onTimer = static_cast<const clap_plugin_timer_support_t*> (
            instance.plugin->get_extension (instance.plugin, CLAP_EXT_TIMER_SUPPORT));
        if (instance.gui == nullptr || instance.onTimer == nullptr)
            return fail ("no editor");
    }
    run (200);
    const Resident loaded = Resident::now();
    std::printf ("%s, %d instances, editors at %d %% (%u x %u)\n", library.c_str(), windows, percent, width, height);
    report ("loaded, no editor open", loaded, start);

    std::vector<double> openMilliseconds;
    auto open = [&] (Instance& instance) -> bool {
        instance.window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, 0, 0);
        XMapWindow (display, instance.window);
        XSync (display, False);
        const auto began = std::chrono::steady_clock::now();
        if (! instance.gui->create (instance.plugin, CLAP_WINDOW_API_X11, false))
            return false;
        clap_window_t parent { CLAP_WINDOW_API_X11, {} };
        parent.x11 = instance.window;
        if (! instance.gui->set_parent (instance.plugin, &parent) || ! instance.gui->set_size (instance.plugin, width, height)
            || ! instance.gui->show (instance.plugin))
            return false;
        instance.open = true;
        openMilliseconds.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - began).count());
        return true;
    };

    // A second after opening the windows have painted and hold their backing images;
    // 4 s later, with nothing repainted, the framework has let go of them.
    if (! open (instances[0]))
        return fail ("the editor would not open");
    run (1000);
    const Resident one = Resident::now();
    run (4000);
    const Resident oneIdle = Resident::now();
    for (size_t i = 1; i < instances.size(); ++i)
        if (! open (instances[i]))
            return fail ("an editor would not open");
    // The first window let go of its image meanwhile: shown again, as a host shows a
    // window it hid, every window paints.
    for (auto& instance : instances)
        XUnmapWindow (display, instance.window);
    XSync (display, False);
    for (auto& instance : instances)
        XMapWindow (display, instance.window);
    run (1000);
    const Resident all = Resident::now();
    run (4000);
    const Resident allIdle = Resident::now();

    const auto many = std::to_string (windows) + " editors";
    report ("1 editor, 1 s after it opened", one, loaded);
    report ("1 editor, 4 s later (nothing repainted)", oneIdle, loaded);
    if (windows > 1)
    {
        report ((many + ", 1 s after the last opened").c_str(), all, loaded);
        report ((many + ", 4 s later (nothing repainted)").c_str(), allIdle, loaded);
        auto ratio = [&] (const Resident& m, const Resident& o) {
            return (double) (m.total - loaded.total) / (double) std::max (1L, o.total - loaded.total);
        };
        std::printf ("%s / 1 editor: %.2f just painted, %.2f idle\n", many.c_str(), ratio (all, one), ratio (allIdle, oneIdle));
    }
    std::printf ("open (create, set_parent, set_size, show): first %.1f ms", openMilliseconds.front());
    if (openMilliseconds.size() > 1)
        std::printf (", later ones %.1f ms at most", *std::max_element (openMilliseconds.begin() + 1, openMilliseconds.end()));
    std::printf ("\n");

    for (auto& instance : instances)
    {
        instance.gui->destroy (instance.plugin);
        instance.plugin->destroy (instance.plugin);
        XDestroyWindow (display, instance.window);
    }
    entry->deinit();
    XCloseDisplay (display);
    return 0;
}
