#pragma once

// The plainest CLAP host an editor needs, for the test hosts that run without the
// framework (Xlib and the plug-in's entry points): the timers the plug-in asks for are
// kept in a list that the host runs itself, and the parameter and window calls answer
// yes and do nothing.
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <cstring>
#include <vector>

namespace VTX::test::plainclap
{
// The timers registered, in order; an unregistered one stands as CLAP_INVALID_ID.
inline std::vector<clap_id>& timers()
{
    static std::vector<clap_id> ids;
    return ids;
}

// Calls on_timer for every registered timer.
inline void runTimers (const clap_plugin_t* plugin, const clap_plugin_timer_support_t* onTimer)
{
    for (auto id : timers())
        if (id != CLAP_INVALID_ID)
            onTimer->on_timer (plugin, id);
}

inline const clap_host_timer_support_t timerSupport {
    [] (const clap_host_t*, uint32_t, clap_id* id) {
        *id = (clap_id) timers().size() + 1;
        timers().push_back (*id);
        return true;
    },
    [] (const clap_host_t*, clap_id id) {
        for (auto& i : timers())
            if (i == id)
                i = CLAP_INVALID_ID;
        return true;
    },
};

inline clap_host_t host (const char* name)
{
    clap_host_t h {};
    h.clap_version = CLAP_VERSION;
    h.name = name;
    h.vendor = "";
    h.url = "";
    h.version = "1";
    h.get_extension = [] (const clap_host_t*, const char* extension) -> const void* {
        static const clap_host_params_t params { [] (const clap_host_t*, clap_param_rescan_flags) {},
                                                 [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
                                                 [] (const clap_host_t*) {} };
        static const clap_host_gui_t gui { [] (const clap_host_t*) {},
                                           [] (const clap_host_t*, uint32_t, uint32_t) { return true; },
                                           [] (const clap_host_t*) { return true; },
                                           [] (const clap_host_t*) { return true; },
                                           [] (const clap_host_t*, bool) {} };
        if (std::strcmp (extension, CLAP_EXT_TIMER_SUPPORT) == 0)
            return &timerSupport;
        if (std::strcmp (extension, CLAP_EXT_PARAMS) == 0)
            return &params;
        return std::strcmp (extension, CLAP_EXT_GUI) == 0 ? &gui : nullptr;
    };
    h.request_restart = [] (const clap_host_t*) {};
    h.request_process = [] (const clap_host_t*) {};
    h.request_callback = [] (const clap_host_t*) {};
    return h;
}
} // namespace VTX::test::plainclap
