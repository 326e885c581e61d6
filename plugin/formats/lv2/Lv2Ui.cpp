// The LV2 edition's editor: an X11 UI in the plug-in's own library, in the window the
// host gives it (ui:parent). Values travel through the host's ports both ways; the
// instance (instance-access), where the host offers it, gives the editor the
// instance's own preset name and state. Without it (a host that runs UIs apart from
// the instance) the editor stands on an instance of its own that plays nothing and
// follows the host's port values.
#include "Lv2Plugin.h"

#include "formats/EmbeddedEditor.h"
#include "formats/MessageLoop.h"
#include "PluginProcessor.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <lv2/atom/atom.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace VTX::lv2
{
namespace
{
const LV2_Feature* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return *f;
    return nullptr;
}

template <typename T>
T* featureData (const LV2_Feature* const* features, const char* uri)
{
    const auto* f = findFeature (features, uri);
    return f != nullptr ? static_cast<T*> (f->data) : nullptr;
}

// ui:scaleFactor among the options, when the host gives it as a float.
std::optional<float> scaleFactorIn (const LV2_Options_Option* options, const LV2_URID_Map* map)
{
    if (options == nullptr || map == nullptr)
        return std::nullopt;
    const auto key = map->map (map->handle, LV2_UI__scaleFactor);
    const auto floatType = map->map (map->handle, LV2_ATOM__Float);
    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
        if (o->key == key && o->type == floatType && o->size == sizeof (float) && o->value != nullptr)
            return *static_cast<const float*> (o->value);
    return std::nullopt;
}

class Ui
{
public:
    Ui (Plugin* pluginIn, LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn, const LV2UI_Resize* resizeIn,
        const LV2UI_Touch* touchIn, const LV2_URID_Map* mapIn, std::optional<float> scale)
        : plugin (pluginIn),
          ownClient (pluginIn == nullptr ? makeOwnClient() : nullptr),
          client (pluginIn != nullptr ? pluginIn->client() : *ownClient),
          write (writeIn),
          controller (controllerIn),
          hostResize (resizeIn),
          touch (touchIn),
          map (mapIn),
          editor (client.processor(), [this] (int w, int h) { askHostToResize (w, h); return true; },
                  EmbeddedEditor::HostSize::followsHostWindow)
    {
        if (scale)
            editor.setHostScale (*scale);
    }

    bool embedInto (unsigned long parent)
    {
        if (! editor.embedInto (parent))
            return false;
        askHostToResize (editor.size().getWidth(), editor.size().getHeight());
        // The host's controls may show other values than the plug-in plays, after
        // a state the host restored without ports of its own (a session of an earlier
        // release): the host hears of every such value now, and of nothing else (a
        // write of a value the host holds would mark its session changed, and write
        // automation in a Write pass).
        if (plugin == nullptr)
            return true; // the host sends its values as port events
        for (size_t i = 0; i < numParams; ++i)
        {
            const auto p = (Param) i;
            if (! plugin->portHoldsWhatPlays (p))
                writePort (p, portValueOf (p, client.parameters().value (p)));
        }
        return true;
    }

    unsigned long widget() const { return editor.windowId(); }

    // The host gives the editor time: JUCE's messages, the host's values into the
    // editor, the editor's changes out to the host.
    void idle()
    {
        messages.dispatchPending();
        editor.settle();
        auto& parameters = client.parameters();
        parameters.updateProcessor();
        using Kind = HostParameters::Change::Kind;
        parameters.takeChanges ([this] (const HostParameters::Change& change) {
            if (change.kind == Kind::value)
                writePort (change.param, portValueOf (change.param, change.value));
            else if (touch != nullptr)
                touch->touch (touch->handle, portOf (change.param), change.kind == Kind::gestureBegin);
        });
    }

    int resizeFromHost (int width, int height)
    {
        editor.setSizeFromHost (width, height);
        return 0;
    }

    std::uint32_t setOptions (const LV2_Options_Option* options)
    {
        if (const auto scale = scaleFactorIn (options, map))
            editor.setHostScale (*scale);
        return LV2_OPTIONS_SUCCESS;
    }

    std::uint32_t getOptions (LV2_Options_Option* options)
    {
        if (map == nullptr || options == nullptr)
            return LV2_OPTIONS_ERR_UNKNOWN;
        const auto key = map->map (map->handle, LV2_UI__scaleFactor);
        for (auto* o = options; o->key != 0; ++o)
            if (o->key == key && o->context == LV2_OPTIONS_INSTANCE)
            {
                currentScale = editor.hostScale();
                o->type = map->map (map->handle, LV2_ATOM__Float);
                o->size = sizeof (float);
                o->value = &currentScale;
            }
        return LV2_OPTIONS_SUCCESS;
    }

    // A port's value from the host. With the instance at hand the editor reads the
    // values from it; on an instance of its own, from here.
    void portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
    {
        const auto p = paramOf (port);
        if (ownClient == nullptr || ! p || format != 0 || size != sizeof (float) || buffer == nullptr)
            return;
        float value = 0.0f;
        std::memcpy (&value, buffer, sizeof (float));
        ownClient->parameters().setFromHost (*p, paramValueOf (*p, value));
    }

private:
    static std::unique_ptr<ClientProcessor> makeOwnClient()
    {
        auto own = std::make_unique<ClientProcessor>();
        own->parameters().setHostOwnsValues (true);
        return own;
    }

    void writePort (Param p, float value)
    {
        if (write != nullptr)
            write (controller, portOf (p), sizeof (float), 0, &value);
    }

    void askHostToResize (int width, int height)
    {
        if (hostResize != nullptr && hostResize->ui_resize != nullptr)
            hostResize->ui_resize (hostResize->handle, width, height);
    }

    Plugin* plugin; // the instance, where the host offers it
    std::unique_ptr<ClientProcessor> ownClient;
    ClientProcessor& client;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* hostResize;
    const LV2UI_Touch* touch;
    const LV2_URID_Map* map;
    HostDrivenMessages messages; // before the editor: its thread is JUCE's message thread
    EmbeddedEditor editor;
    float currentScale = 1.0f;
};

Ui* ui (LV2UI_Handle handle)
{
    return static_cast<Ui*> (handle);
}

const LV2UI_Idle_Interface idleInterface { [] (LV2UI_Handle h) {
    ui (h)->idle();
    return 0;
} };

const LV2UI_Resize resizeInterface { nullptr, [] (LV2UI_Feature_Handle h, int width, int height) {
    return ui (h)->resizeFromHost (width, height);
} };

const LV2_Options_Interface optionsInterface {
    [] (LV2_Handle h, LV2_Options_Option* options) { return ui (h)->getOptions (options); },
    [] (LV2_Handle h, const LV2_Options_Option* options) { return ui (h)->setOptions (options); },
};

const LV2UI_Descriptor uiDescriptor {
    uiUri,
    [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
        LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle {
        auto* plugin = featureData<Plugin> (features, LV2_INSTANCE_ACCESS_URI); // may be nullptr
        const auto* parent = findFeature (features, LV2_UI__parent);
        if (parent == nullptr || parent->data == nullptr || widget == nullptr)
            return nullptr;
        const auto* map = featureData<const LV2_URID_Map> (features, LV2_URID__map);
        try
        {
            auto created = std::make_unique<Ui> (plugin, write, controller,
                                                 featureData<const LV2UI_Resize> (features, LV2_UI__resize),
                                                 featureData<const LV2UI_Touch> (features, LV2_UI__touch), map,
                                                 scaleFactorIn (featureData<const LV2_Options_Option> (features, LV2_OPTIONS__options), map));
            if (! created->embedInto ((unsigned long) reinterpret_cast<std::uintptr_t> (parent->data)))
                return nullptr;
            *widget = reinterpret_cast<LV2UI_Widget> ((std::uintptr_t) created->widget());
            return created.release();
        }
        catch (...)
        {
            return nullptr;
        }
    },
    [] (LV2UI_Handle h) { delete ui (h); },
    [] (LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        ui (h)->portEvent (port, size, format, buffer);
    },
    [] (const char* uri) -> const void* {
        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idleInterface;
        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resizeInterface;
        if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
            return &optionsInterface;
        return nullptr;
    },
};
} // namespace
} // namespace VTX::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &VTX::lv2::uiDescriptor : nullptr;
}
