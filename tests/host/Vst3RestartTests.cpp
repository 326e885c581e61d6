// A host that restores a state while it holds a lock of its own, as Ardour 7 holds the
// plug-in's process lock around loading a preset, and takes that same lock in its
// restartComponent: the plug-in must not call restartComponent before setComponentState
// has returned (the host would wait for itself for ever), and must still tell the host
// afterwards that the values changed.
#include "HostFixture.h"
#include "Vst3Module.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace VTX;
using namespace VTX::test;
using namespace Steinberg;

namespace
{
// The host's side: counts restarts and edits; a restart that arrives on the thread that
// is loading a state, while it holds the host's lock, is counted as re-entered instead
// of waiting for the lock.
class RecordingHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Lives on the test's stack, longer than the plug-in's references to it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override
    {
        ++edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (std::this_thread::get_id() == loadingThread.load())
        {
            ++reentered;
            return kResultOk;
        }
        const std::lock_guard<std::mutex> lock (hostLock);
        if ((flags & Vst::kParamValuesChanged) != 0)
            ++valuesChanged;
        return kResultOk;
    }

    std::mutex hostLock;
    std::atomic<std::thread::id> loadingThread {};
    std::atomic<int> reentered { 0 }, valuesChanged { 0 }, edits { 0 };
};

// The plug-in's state block: its XML in the framework's binary container.
juce::MemoryBlock stateBlock (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}
} // namespace

TEST (Vst3Restart, TheHostHearsOfRestoredValuesOnlyAfterSetComponentStateReturns)
{
    host::Vst3Module module (host::vst3Bundle());
    ASSERT_NE (module.factory, nullptr);
    RecordingHandler handler;
    host::Vst3Pair plugin (*module.factory, &handler);
    ASSERT_TRUE (plugin.ready);
    const auto width = plugin.parameterId ("Width");

    // Whatever the plug-in announced while it was being set up is in the past.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    const int restartsBefore = handler.valuesChanged;

    auto block = stateBlock (R"(<PARAMS presetName="Wide"><PARAM id="width" value="1.8"/></PARAMS>)");
    auto* stream = new MemoryStream (block.getData(), (TSize) block.getSize());
    {
        const std::lock_guard<std::mutex> lock (handler.hostLock);
        handler.loadingThread = std::this_thread::get_id();
        EXPECT_EQ (plugin.component->setState (stream), kResultTrue);
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        plugin.controller->setComponentState (stream);
        handler.loadingThread = std::thread::id();
    }
    stream->release();

    EXPECT_EQ (handler.reentered, 0) << "restartComponent was called inside setComponentState";
    // The controller holds the restored value at once (1.8 of Width's 0 to 2)...
    EXPECT_NEAR (plugin.controller->getParamNormalized (width), 0.9, 1e-6);

    // ...and the host is told afterwards to read the values again, as a change of
    // state, never as an edit of the user's.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (handler.valuesChanged == restartsBefore && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_GE (handler.valuesChanged, restartsBefore + 1);
    EXPECT_EQ (handler.edits, 0);
}
