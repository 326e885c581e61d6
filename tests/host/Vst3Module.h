/*
 * Loads a built VST3 bundle with dlopen and drives its component and controller directly through
 * the VST3 interfaces. Vst3Module yields the factory, from which Vst3Pair creates, initialises and
 * connects the two halves. Neither constructor reports a failure itself, so a test checks factory
 * for null and ready for true before going on. The pair runs code inside the loaded library, so it
 * has to be destroyed before the module; declaring the module first ensures that.
 */
#pragma once

#include <juce_core/juce_core.h>

// Must stand before the include below, which reads it.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace VTX::test::host
{
// The module as a host loads it: dlopen, ModuleEntry, GetPluginFactory ... ModuleExit.
class Vst3Module
{
public:
    explicit Vst3Module (const juce::File& bundle)
    {
        const auto so = bundle.getChildFile ("Contents/" HALCYRA_VST3_ARCH_FOLDER).getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test;
        // RTLD_LOCAL keeps the plug-in's symbols from resolving those of libraries loaded later.
        handle = dlopen (so.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        using Entry = bool (*) (void*);
        if (auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry")))
            entered = entry (handle);
        using GetFactory = Steinberg::IPluginFactory* (*)();
        if (auto get = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory")))
            factory = get();
    }

    // Undoes the loading in reverse: release and ModuleExit both run code in the library, so
    // dlclose comes last. ModuleExit is called only if ModuleEntry returned true.
    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exit();
        if (handle != nullptr)
            dlclose (handle);
    }

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};
// The plug-in's component and controller, made, connected and given the handler (where
// there is one) as a host does, without JUCE's hosting in between.
struct Vst3Pair
{
    Vst3Pair (Steinberg::IPluginFactory& factory, Steinberg::Vst::IComponentHandler* handler)
    {
        using namespace Steinberg;
        // Takes the first audio effect class that yields a component; other classes in the factory
        // are passed over.
        for (int32 i = 0; i < factory.countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};
            if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory.createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
        }
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;
        TUID controllerCid {};
        if (component->getControllerClassId (controllerCid) != kResultOk
            || factory.createInstance (controllerCid, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller->initialize (nullptr) != kResultOk)
            return;
        // Each successful query adds a reference of its own, which the destructor releases apart
        // from the component's and controller's.
        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        if (componentPoint == nullptr || controllerPoint == nullptr)
            return;
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        // Without a handler, being connected is enough; a given one must also be accepted.
        ready = handler == nullptr || controller->setComponentHandler (handler) == kResultOk;
    }

    ~Vst3Pair()
    {
        using namespace Steinberg;
        // The handler belongs to the caller, so the controller lets go of it before the teardown
        // starts.
        if (controller != nullptr)
            controller->setComponentHandler (nullptr);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (FUnknown* point : { (FUnknown*) componentPoint, (FUnknown*) controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    Vst3Pair (const Vst3Pair&) = delete;
    Vst3Pair& operator= (const Vst3Pair&) = delete;

    // Needs a controller, so call it only once ready is true. The title must match exactly;
    // otherwise the test is marked failed but runs on with kNoParamId.
    Steinberg::Vst::ParamID parameterId (const juce::String& title) const
    {
        using namespace Steinberg;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) == kResultOk
                && juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) == title)
                return info.id;
        }
        ADD_FAILURE() << "no parameter titled " << title;
        return Vst::kNoParamId;
    }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    // Stays false after any early return in the constructor.
    bool ready = false;
};
} // namespace VTX::test::host
