// The window on screen at 100 %, 150 % and 200 %, driven through its window's own
// mouse input as the desktop delivers it (ctest runs these under a virtual X server):
// the same drag in design pixels moves a knob by the same amount at every size, a
// click on the graph gives the frequency under the pointer, and the menus open at the
// click, as large as the window's design pixels.
#include "EditorFixture.h"
#include "state/WindowSettings.h"
#include "ui/FreqGraph.h"
#include "../support/WindowManagerAtoms.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace VTX;
using namespace VTX::test;

namespace
{
// Mouse input as the window's peer receives it from the desktop, in window pixels.
struct Pointer
{
    juce::ComponentPeer& peer;
    juce::int64 time = juce::Time::currentTimeMillis();

    void send (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time += 50);
    }

    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        send (from, {});
        send (from, button);
        for (int step = 1; step <= 4; ++step)
            send (from + (to - from) * ((float) step / 4.0f), button);
        send (to, {});
    }
};

// The desktop's menu windows (JUCE names them "menu").
std::vector<juce::Component*> openMenus()
{
    std::vector<juce::Component*> menus;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            menus.push_back (c);
    return menus;
}
} // namespace

class WindowOnDesktop : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        ASSERT_TRUE (internWindowManagerAtoms()) << "no X display";
    }

    void open (float scale)
    {
        ASSERT_TRUE (WindowSettings().writeScale (scale));
        editor.reset();
        editor = std::make_unique<WidenerEditor> (*processor);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_NE (editor->getPeer(), nullptr);
        pumpMessages (50);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);
        editor.reset();
        ProcessorFixture::TearDown();
    }

    // Where a design point of the canvas lies in the window.
    juce::Point<float> inWindow (juce::Point<float> design)
    {
        return editor->getLocalPoint (&findById (*editor, "canvas"), design);
    }

    juce::Point<float> centreOf (const char* id)
    {
        auto& canvas = findById (*editor, "canvas");
        auto& c = findById (canvas, id);
        return canvas.getLocalArea (&c, c.getLocalBounds()).toFloat().getCentre();
    }

    float value (const char* id) { return processor->apvts.getRawParameterValue (id)->load(); }

    std::unique_ptr<WidenerEditor> editor;
};

TEST_F (WindowOnDesktop, DragsAndClicksMeanTheSameAtEverySize)
{
    std::optional<float> widthMoved;
    for (float scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        open (scale);
        Pointer pointer { *editor->getPeer() };

        // 40 design pixels up (80 screen pixels at 200 %) on the WIDTH knob.
        setParameter ("width", 1.0f);
        const auto knob = centreOf ("widthKnob");
        pointer.drag (inWindow (knob), inWindow (knob - juce::Point<float> (0.0f, 40.0f)));
        flushParameterCallbacks();
        const float moved = value ("width") - 1.0f;
        EXPECT_GT (moved, 0.1f);
        if (! widthMoved)
            widthMoved = moved;
        EXPECT_NEAR (moved, *widthMoved, 1e-4f);

        // A click on the graph where its axis shows 200 Hz, then a drag to 400 Hz.
        setParameter ("monoFreq", 120.0f);
        setParameter ("lowMidFreq", 600.0f);
        setParameter ("midHighFreq", 4000.0f);
        auto& graph = findById (*editor, "freqGraph");
        const auto plot = FreqGraph::plotFor (graph.getLocalBounds().toFloat());
        const auto graphOrigin = graph.getPosition().toFloat();
        const auto at = [&] (float hertz) { return inWindow (graphOrigin + juce::Point<float> (plot.xOf (hertz), plot.top + 40.0f)); };
        pointer.drag (at (200.0f), at (200.0f));
        EXPECT_NEAR (value ("monoFreq"), 200.0f, 1.0f);
        pointer.drag (at (200.0f), at (400.0f));
        EXPECT_NEAR (value ("monoFreq"), 400.0f, 2.0f);

        // The splits alike: a click at 8 kHz takes Mid/High (the nearest that reaches it),
        // a drag from 1 kHz down to 300 Hz takes Low/Mid, under Mono Maker's 400 Hz.
        pointer.drag (at (8000.0f), at (8000.0f));
        EXPECT_NEAR (value ("midHighFreq"), 8000.0f, 40.0f);
        pointer.drag (at (1000.0f), at (300.0f));
        EXPECT_NEAR (value ("lowMidFreq"), 300.0f, 2.0f);
        EXPECT_NEAR (value ("monoFreq"), 400.0f, 2.0f);
    }
}

// The keyboard reaches what the mouse does: a readout of the graph and the value box of
// a band's knob each take a typed value and Return as one gesture; Tab goes on from a
// readout to the next, its field open; Escape leaves the value as it was.
TEST_F (WindowOnDesktop, ReadoutsAndValueBoxesTakeTypedValuesFromTheKeyboard)
{
    open (1.0f);
    auto& peer = *editor->getPeer();
    const auto key = [&peer] (const juce::KeyPress& k) { peer.handleKeyPress (k); pumpMessages (10); };
    const auto type = [&key] (const juce::String& text) {
        for (auto c : text)
            key (juce::KeyPress (0, {}, c));
    };
    auto& graph = findById<FreqGraph> (*editor, "freqGraph");

    GestureRecorder lowMid (*processor->apvts.getParameter ("lowMidFreq"));
    auto& lowMidBox = graph.readout (FreqGraph::Handle::lowMid);
    lowMidBox.showEditor();
    ASSERT_NE (lowMidBox.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (lowMidBox.getCurrentTextEditor()->getHighlightedText(), "600 Hz");
    type ("1500");
    key (juce::KeyPress (juce::KeyPress::returnKey));
    flushParameterCallbacks();
    EXPECT_FLOAT_EQ (value ("lowMidFreq"), 1500.0f);
    EXPECT_EQ (lowMid.events, (std::vector<std::string> { "begin", "value", "end" }));

    // Tab from Mono Maker's readout opens the next readout's field; Escape there changes nothing.
    auto& monoBox = graph.readout (FreqGraph::Handle::monoMaker);
    monoBox.showEditor();
    key (juce::KeyPress (juce::KeyPress::tabKey));
    juce::Label* opened = nullptr;
    for (auto h : { FreqGraph::Handle::monoMaker, FreqGraph::Handle::lowMid, FreqGraph::Handle::midHigh })
        if (graph.readout (h).isBeingEdited())
            opened = &graph.readout (h);
    EXPECT_EQ (opened, &graph.readout (FreqGraph::Handle::lowMid));
    if (opened != nullptr)
    {
        type ("900");
        key (juce::KeyPress (juce::KeyPress::escapeKey));
        flushParameterCallbacks();
        EXPECT_FLOAT_EQ (value ("lowMidFreq"), 1500.0f);
    }

    // A band's knob: its value box, typed in percent.
    GestureRecorder highWidth (*processor->apvts.getParameter ("highWidth"));
    auto& knob = findById<juce::Slider> (*editor, "highWidthKnob");
    knob.showTextBox();
    type ("140");
    key (juce::KeyPress (juce::KeyPress::returnKey));
    flushParameterCallbacks();
    EXPECT_FLOAT_EQ (value ("highWidth"), 1.4f);
    EXPECT_EQ (highWidth.events, (std::vector<std::string> { "begin", "value", "end" }));
}

TEST_F (WindowOnDesktop, MenusOpenAtTheClickAsLargeAsTheWindowsDesignPixels)
{
    std::optional<int> sizeMenuWidthAt100;
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        open (scale);
        Pointer pointer { *editor->getPeer() };

        // The size menu, from a right-click on the margin beside the graph.
        const auto click = inWindow ({ 10.0f, 300.0f });
        pointer.drag (click, click, juce::ModifierKeys::rightButtonModifier);
        pumpMessages (50);
        auto menus = openMenus();
        ASSERT_EQ (menus.size(), 1u);
        EXPECT_FLOAT_EQ (menus.front()->getDesktopScaleFactor(), scale);
        auto* peer = menus.front()->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto area = peer->getBounds(); // screen pixels
        // JUCE puts the menu a couple of its own pixels off the point.
        EXPECT_LE ((float) area.getPosition().getDistanceFrom (click.roundToInt()), 3.0f * scale) << area.toString();
        if (! sizeMenuWidthAt100)
            sizeMenuWidthAt100 = area.getWidth();
        EXPECT_NEAR ((float) area.getWidth(), (float) *sizeMenuWidthAt100 * scale, 2.0f * scale);
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);

        // The slope box's own list, scaled the same way.
        const auto box = inWindow (centreOf ("slopeBox"));
        pointer.send (box, {});
        pointer.send (box, juce::ModifierKeys::leftButtonModifier);
        pointer.send (box, {});
        pumpMessages (50);
        menus = openMenus();
        ASSERT_EQ (menus.size(), 1u);
        EXPECT_FLOAT_EQ (menus.front()->getDesktopScaleFactor(), scale);
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (50);
    }
}

// Keys as the desktop delivers them: to the component that has the keyboard, passed up
// to the window unless it takes them. Ctrl+Z after a drag of the WIDTH knob takes the
// drag back whichever control was clicked last; in SAVE's open name field, Ctrl+Z is
// the field's own.
TEST_F (WindowOnDesktop, TheShortcutsUndoWhereverTheWindowHasTheKeyboard)
{
    open (1.5f);
    Pointer pointer { *editor->getPeer() };
    auto& peer = *editor->getPeer();
    const auto press = [&] (juce::juce_wchar c, int modifiers) {
        peer.handleKeyPress (juce::KeyPress (c, juce::ModifierKeys (modifiers), 0));
        flushParameterCallbacks();
    };
    const auto ctrl = juce::ModifierKeys::commandModifier;

    const auto knob = centreOf ("widthKnob");
    pointer.drag (inWindow (knob), inWindow (knob - juce::Point<float> (0.0f, 40.0f)));
    flushParameterCallbacks();
    const float dragged = value ("width");
    ASSERT_GT (dragged, 1.1f);
    EXPECT_EQ (processor->edits.undoSteps(), 1); // the whole drag

    // Clicked last: the knob, then the B button.
    press ('z', ctrl);
    EXPECT_FLOAT_EQ (value ("width"), 1.0f);
    press ('y', ctrl);
    EXPECT_FLOAT_EQ (value ("width"), dragged);

    const auto b = inWindow (centreOf ("slotBButton"));
    pointer.drag (b, b);
    pumpMessages (20);
    EXPECT_EQ (processor->edits.activeSlot(), Slot::b);
    press ('z', ctrl);
    EXPECT_EQ (processor->edits.activeSlot(), Slot::a);
    press ('Z', ctrl | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (processor->edits.activeSlot(), Slot::b);

    auto& bar = findById<VTX::PresetBar> (*editor, "presetBar");
    bar.onSaveClicked();
    auto& field = findById<juce::TextEditor> (*editor, "nameEditor");
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    field.insertTextAtCaret ("x");
    const int steps = processor->edits.undoSteps();
    press ('z', ctrl);
    EXPECT_EQ (processor->edits.undoSteps(), steps);
    EXPECT_EQ (processor->edits.activeSlot(), Slot::b);
    bar.hideSaveEditor();
}
