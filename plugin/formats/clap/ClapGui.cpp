#include "ClapGui.h"

#include "ClapPlugin.h"
#include "PluginEditor.h"

#include <cmath>
#include <cstring>

namespace VTX::clap
{
namespace
{
// About 30 times a second, the rate the editor's own animations run at.
constexpr std::uint32_t timerPeriodMs = 33;

int hostPixels (std::uint32_t size) noexcept
{
    return (int) juce::jlimit<std::uint32_t> (1, 1 << 15, size);
}
} // namespace

Gui::Gui (Plugin& owner)
    : plugin (owner),
      editor (owner.client().processor(), [this] (int w, int h) { return askHostToResize (w, h); }),
      // Gestures the host ended before the window opened are no step of it: what they
      // changed is seen as the host's at the first look.
      hostGesturesEnded (owner.client().parameters().hostGestures().ended)
{
}

Gui::~Gui()
{
    if (hostGestureStep)
        plugin.client().processor().edits.endChangeGroup();
    const auto* timers = plugin.hostExtensions().timers;
    if (timer != CLAP_INVALID_ID && timers != nullptr && timers->unregister_timer != nullptr)
        timers->unregister_timer (plugin.host(), timer);
}

bool Gui::hostCanShowEditor (const Plugin& plugin) noexcept
{
    const auto* timers = plugin.hostExtensions().timers;
    return timers != nullptr && timers->register_timer != nullptr && timers->unregister_timer != nullptr;
}

bool Gui::start()
{
    if (editor.editor() == nullptr || ! hostCanShowEditor (plugin))
        return false;
    clap_id id = CLAP_INVALID_ID;
    if (! plugin.hostExtensions().timers->register_timer (plugin.host(), timerPeriodMs, &id) || id == CLAP_INVALID_ID)
        return false;
    timer = id;
    return true;
}

void Gui::tick()
{
    auto& parameters = plugin.client().parameters();
    auto& edits = plugin.client().processor().edits;
    // A gesture at the host's own controls is one step of the undo history: it opens
    // before the values the host sent with it reach the parameters (updateProcessor),
    // and closes after the last of them has.
    const auto gestures = parameters.hostGestures();
    if (! hostGestureStep && (gestures.open > 0 || gestures.ended != hostGesturesEnded))
    {
        edits.beginChangeGroup();
        hostGestureStep = true;
    }
    messages.dispatchPending();
    editor.settle();
    parameters.updateProcessor();
    if (hostGestureStep && gestures.open == 0)
    {
        edits.endChangeGroup();
        hostGestureStep = false;
    }
    hostGesturesEnded = gestures.ended;
    plugin.passChangesToHost();
}

bool Gui::askHostToResize (int width, int height)
{
    // Only a window in the host's: before that, the host asks for the size itself. "If
    // the host returns false, the new size is rejected."
    const auto* hostGui = plugin.hostExtensions().gui;
    if (embedded && hostGui != nullptr && hostGui->request_resize != nullptr)
        return hostGui->request_resize (plugin.host(), (std::uint32_t) width, (std::uint32_t) height);
    return true;
}

// The extension's calls, each on the instance's editor once the host made one.
struct GuiCalls
{
    static Plugin* onMainThread (const clap_plugin_t* p)
    {
        auto* plugin = Plugin::from (p);
        return plugin->isMainThread() ? plugin : nullptr;
    }

    static Gui* gui (const clap_plugin_t* p)
    {
        auto* plugin = onMainThread (p);
        return plugin != nullptr ? plugin->gui().get() : nullptr;
    }

    // What the plug-in can show, whatever this host offers: hosts keep the answer their
    // scanner got (Qtractor's scanner offers no timers), so it must not depend on the
    // host's extensions. Whether this host can drive the editor is create's question.
    static bool supported (const clap_plugin_t* p, const char* api, bool isFloating)
    {
        return onMainThread (p) != nullptr && api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating;
    }

    static bool create (const clap_plugin_t* p, const char* api, bool isFloating)
    {
        if (! supported (p, api, isFloating) || ! Gui::hostCanShowEditor (*Plugin::from (p)))
            return false;
        auto& window = Plugin::from (p)->gui();
        if (window != nullptr)
            return false;
        try
        {
            window = std::make_unique<Gui> (*Plugin::from (p));
            if (window->start())
                return true;
        }
        catch (...)
        {
        }
        window.reset();
        return false;
    }

    static void destroy (const clap_plugin_t* p)
    {
        if (auto* plugin = onMainThread (p))
            plugin->gui().reset();
    }

    static bool setScale (const clap_plugin_t* p, double scale)
    {
        auto* g = gui (p);
        if (g == nullptr || ! std::isfinite (scale) || scale <= 0.0)
            return false;
        return g->editor.setHostScale ((float) scale);
    }

    static bool getSize (const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto* g = gui (p);
        if (g == nullptr || width == nullptr || height == nullptr)
            return false;
        const auto size = g->editor.size();
        *width = (std::uint32_t) size.getWidth();
        *height = (std::uint32_t) size.getHeight();
        return true;
    }

    static bool resizeHints (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    {
        if (gui (p) == nullptr || hints == nullptr)
            return false;
        *hints = {};
        hints->can_resize_horizontally = true;
        hints->can_resize_vertically = true;
        hints->preserve_aspect_ratio = true;
        hints->aspect_ratio_width = WidenerEditor::editorWidth;
        hints->aspect_ratio_height = WidenerEditor::editorHeight;
        return true;
    }

    static bool adjustSize (const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto* g = gui (p);
        if (g == nullptr || width == nullptr || height == nullptr)
            return false;
        const auto size = g->editor.adjustedSize (hostPixels (*width), hostPixels (*height));
        *width = (std::uint32_t) size.getWidth();
        *height = (std::uint32_t) size.getHeight();
        return true;
    }

    static bool setSize (const clap_plugin_t* p, std::uint32_t width, std::uint32_t height)
    {
        auto* g = gui (p);
        if (g == nullptr)
            return false;
        g->editor.setSizeFromHost (hostPixels (width), hostPixels (height));
        return true;
    }

    static bool setParent (const clap_plugin_t* p, const clap_window_t* window)
    {
        auto* g = gui (p);
        if (g == nullptr || window == nullptr || window->api == nullptr || std::strcmp (window->api, CLAP_WINDOW_API_X11) != 0
            || g->embedded)
            return false;
        g->embedded = g->editor.embedInto (window->x11);
        return g->embedded;
    }

    static bool setVisible (const clap_plugin_t* p, bool visible)
    {
        auto* g = gui (p);
        if (g == nullptr)
            return false;
        g->editor.setVisible (visible);
        return true;
    }

    static void onTimer (const clap_plugin_t* p, clap_id id)
    {
        if (auto* g = gui (p); g != nullptr && id == g->timer)
            g->tick();
    }
};

const clap_plugin_gui_t Gui::extension {
    GuiCalls::supported,
    [] (const clap_plugin_t*, const char** api, bool* isFloating) {
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    GuiCalls::create,
    GuiCalls::destroy,
    GuiCalls::setScale,
    GuiCalls::getSize,
    [] (const clap_plugin_t* p) { return GuiCalls::gui (p) != nullptr; },
    GuiCalls::resizeHints,
    GuiCalls::adjustSize,
    GuiCalls::setSize,
    GuiCalls::setParent,
    // Floating windows are not offered.
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return GuiCalls::setVisible (p, true); },
    [] (const clap_plugin_t* p) { return GuiCalls::setVisible (p, false); },
};

const clap_plugin_timer_support_t Gui::timerExtension { GuiCalls::onTimer };
} // namespace VTX::clap
