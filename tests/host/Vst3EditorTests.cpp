// The plug-in window as a host opens it: through the VST3 view, in a real top-level
// window on an X server (ctest runs this program on a virtual X server).
#include "ExpectedParameters.h"
#include "HeldValues.h"
#include "HostFixture.h"
#include "HostWindow.h"
#include "state/Parameters.h"
#include "../support/MessagePump.h"

#include <functional>

using namespace VTX;
using namespace VTX::test;
using namespace VTX::test::host;

TEST (Vst3Editor, OpensAtTheRememberedSizeAndCloses20Times)
{
    WindowManagerAtoms atoms;
    HALCYRA_NEEDS_DISPLAY (atoms);
    rememberWindowScale ("2.00");

    auto instance = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        HostWindow host (*instance);
        ASSERT_NE (host.editor, nullptr);
        pumpMessages (round == 0 ? 300 : 30);

        EXPECT_TRUE (host.window.isOnDesktop());
        EXPECT_EQ (host.editor->getBounds().getWidth(), 1640);
        EXPECT_EQ (host.editor->getHeight(), 1140);
        ASSERT_NE (host.embedded(), nullptr);
        EXPECT_EQ (host.embedded()->getWidth(), 1640);
    }

    EXPECT_EQ (instance->getActiveEditor(), nullptr);
    instance->releaseResources();
    windowSettingsFile().deleteFile();
}

// The host's display scale multiplies the window's size; a host that stretches its
// frame is answered with a size of the window's own aspect ratio.
TEST (Vst3Editor, HostScaleAndHostFramesKeepTheDesignInProportion)
{
    WindowManagerAtoms atoms;
    HALCYRA_NEEDS_DISPLAY (atoms);
    windowSettingsFile().deleteFile(); // 100 %

    auto instance = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (instance, nullptr);
    HostWindow host (*instance);
    ASSERT_NE (host.editor, nullptr);
    pumpMessages (300);
    ASSERT_EQ (host.editor->getWidth(), 820);
    ASSERT_EQ (host.editor->getHeight(), 570);

    struct Step { const char* what; std::function<void()> act; int width, height; };
    const Step steps[] = {
        { "display scale 2", [&] { host.editor->setScaleFactor (2.0f); }, 1640, 1140 },
        { "display scale 1.5", [&] { host.editor->setScaleFactor (1.5f); }, 1230, 855 },
        { "display scale 1", [&] { host.editor->setScaleFactor (1.0f); }, 820, 570 },
        // checkSizeConstraint: the plug-in's aspect ratio, width kept
        { "frame stretched to 1000 x 700", [&] { host.editor->setSize (1000, 700); }, 1000, 696 },
        { "frame stretched to 3000 x 2000", [&] { host.editor->setSize (3000, 2000); }, 1640, 1140 },
    };
    for (const auto& step : steps)
    {
        step.act();
        pumpMessages (100);
        ASSERT_NE (host.embedded(), nullptr);
        EXPECT_EQ (host.editor->getWidth(), step.width) << step.what;
        EXPECT_EQ (host.editor->getHeight(), step.height) << step.what;
        EXPECT_EQ (host.embedded()->getWidth(), step.width) << step.what;
        EXPECT_EQ (host.embedded()->getHeight(), step.height) << step.what;
    }
}

// Right-click on the window's background, click "200 %" in the menu, as a user does
// with the real pointer (XTest): the plug-in asks the host for the new size
// (IPlugFrame::resizeView) and remembers it.
TEST (Vst3Editor, SizeMenuReachesTheHostAsAResizeRequest)
{
    WindowManagerAtoms atoms;
    HALCYRA_NEEDS_DISPLAY (atoms);
    if (! hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    windowSettingsFile().deleteFile(); // 100 %

    auto instance = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (instance, nullptr);
    HostWindow host (*instance);
    ASSERT_NE (host.editor, nullptr);
    host.window.setTopLeftPosition (0, 0);
    pumpMessages (300);
    ASSERT_EQ (host.editor->getWidth(), 820);

    // The left margin beside the graph: background, no control. "200 %" is the last
    // item: a few pixels above the menu's lower edge.
    EXPECT_TRUE (chooseFromMenu (atoms.display, host.editor->getScreenPosition() + juce::Point<int> (10, 300), 8,
                                 [&] { return host.editor->getWidth() == 1640; }))
        << "no menu took the choice of 200 %";

    EXPECT_EQ (host.editor->getWidth(), 1640);
    EXPECT_EQ (host.editor->getHeight(), 1140);
    ASSERT_NE (host.embedded(), nullptr);
    EXPECT_EQ (host.embedded()->getWidth(), 1640);
    EXPECT_TRUE (windowSettingsFile().loadFileAsString().contains ("scale=\"2.00\""));
    windowSettingsFile().deleteFile();
}

// A/B and undo through the window as a user works them, the host hearing each change
// as one gesture per changed parameter (beginEdit, performEdit, endEdit): the host's
// own Width 1.8 in A; B, a copy, dragged wider in the window; back to A, which the host
// hears as Width alone; Ctrl+Z, which brings B back the same way. The host's values
// then are the plug-in's.
TEST (Vst3Editor, ABAndUndoReachTheHostAsGestures)
{
    WindowManagerAtoms atoms;
    HALCYRA_NEEDS_DISPLAY (atoms);
    if (! hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    windowSettingsFile().deleteFile(); // 100 %

    auto instance = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    auto* width = host::findParameter (*instance, "Width");
    ASSERT_NE (width, nullptr);
    width->setValueNotifyingHost (width->getValueForText ("1.8"));
    juce::AudioBuffer<float> block (2, 512);
    const auto play = [&] {
        block.clear();
        juce::MidiBuffer midi;
        instance->processBlock (block, midi);
    };
    play();

    HostWindow host (*instance);
    ASSERT_NE (host.editor, nullptr);
    host.window.setTopLeftPosition (0, 0);
    pumpMessages (500);
    const auto at = [&] (juce::Point<int> design) { return host.editor->getScreenPosition() + design; };
    HostHears heard (*instance);

    clickAt (atoms.display, at (compareRow::slotB), Button1);
    EXPECT_EQ (heard.summary(), ""); // B starts as a copy of A: nothing changes
    dragUp (atoms.display, at (widthKnob), 60);
    ASSERT_TRUE (pumpUntil ([&] { return heard.summary().startsWith ("Width: b v e"); })) << heard.summary();
    const auto dragged = width->getCurrentValueAsText();
    EXPECT_GT (dragged.getFloatValue(), 1.8f);
    play();

    heard.clear();
    clickAt (atoms.display, at (compareRow::slotA), Button1);
    ASSERT_TRUE (pumpUntil ([&] { return heard.summary() == "Width: b v e"; })) << heard.summary();
    EXPECT_EQ (width->getValue(), width->getValueForText ("1.8"));

    heard.clear();
    pressKeys (atoms.display, { XK_Control_L, XK_z });
    ASSERT_TRUE (pumpUntil ([&] { return heard.summary() == "Width: b v e"; })) << heard.summary();
    EXPECT_EQ (width->getCurrentValueAsText(), dragged);
    instance->releaseResources();
}

// Opening the editor on the host's values, each a float step or so off what the
// plug-in makes of them, tells the host nothing: no edit, no gesture.
TEST (Vst3Editor, OpeningTellsTheHostNothing)
{
    WindowManagerAtoms atoms;
    HALCYRA_NEEDS_DISPLAY (atoms);
    auto instance = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    struct Heard : juce::AudioProcessorListener
    {
        int edits = 0, gestures = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++edits; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
    };
    for (const auto& v : host::heldValues)
    {
        SCOPED_TRACE (v.monoFreq);
        const std::pair<Param, float> values[] = { { Param::monoFreq, v.monoFreq }, { Param::slope, v.slope },
                                                   { Param::width, v.width },       { Param::air, v.air },
                                                   { Param::bypass, v.bypass },     { Param::output, v.output },
                                                   { Param::monoCheck, v.monoCheck }, { Param::delta, v.delta },
                                                   { Param::monoGuard, v.monoGuard } };
        for (const auto& [p, value] : values)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (host::expectedParameters()[(int) p]);
            ASSERT_NE (ranged, nullptr);
            host::findParameter (*instance, params::info (p).name)->setValueNotifyingHost (ranged->convertTo0to1 (value));
        }
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        host::processInBlocks (*instance, silence, 512);
        pumpMessages (50);

        Heard heard;
        instance->addListener (&heard);
        {
            HostWindow window (*instance);
            ASSERT_NE (window.editor, nullptr);
            pumpMessages (300);
            host::processInBlocks (*instance, silence, 512);
            pumpMessages (50);
        }
        instance->removeListener (&heard);
        EXPECT_EQ (heard.edits, 0);
        EXPECT_EQ (heard.gestures, 0);
    }
    instance->releaseResources();
}
