// The CLAP edition's editor in the project's own CLAP host, embedded in a host window
// on an X server (ctest runs these on a virtual X server), with the host's timer driving it.
#include "ClapHost.h"
#include "HeldValues.h"
#include "HostWindow.h"
#include "state/Parameters.h"

#include <chrono>
#include <thread>

using namespace VTX;
using namespace VTX::test;
using namespace VTX::test::host;

namespace
{
// Places on the window at 100 %, in design pixels.
const juce::Point<int> bypassEmblem { 773, 548 };

clap_window_t x11Window (unsigned long window)
{
    clap_window_t w {};
    w.api = CLAP_WINDOW_API_X11;
    w.x11 = window;
    return w;
}

std::vector<ClapHost::Event> eventsFor (const ClapHost& clap, Param p)
{
    std::vector<ClapHost::Event> found;
    for (const auto& e : clap.fromPlugin)
        if (e.id == params::info (p).clapId)
            found.push_back (e);
    return found;
}

std::string describe (const std::vector<ClapHost::Event>& events)
{
    std::string text;
    for (const auto& e : events)
        text += e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin "
              : e.type == CLAP_EVENT_PARAM_GESTURE_END   ? "end "
                                                         : "value " + std::to_string (e.value) + " ";
    return text;
}
} // namespace

class ClapWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (host::clapLibrary() == juce::File())
            GTEST_SKIP() << "no CLAP library given (--clap=)";
        HALCYRA_NEEDS_DISPLAY (atoms);
        host::windowSettingsFile().deleteFile(); // 100 %
        clap = std::make_unique<ClapHost> (host::clapLibrary());
        ASSERT_TRUE (clap->ok());
        gui = clap->gui();
        ASSERT_NE (gui, nullptr);
    }

    // The host's main loop for a while: its timers, every 10 ms.
    void runTimersFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            clap->runTimers();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    // The editor made, embedded in `parent` and shown.
    void openEditorIn (ClapHostWindow& parent)
    {
        const auto window = x11Window (parent.window);
        ASSERT_TRUE (gui->create (clap->plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE (gui->set_parent (clap->plugin, &window));
        ASSERT_TRUE (gui->show (clap->plugin));
    }

    std::pair<std::uint32_t, std::uint32_t> size()
    {
        std::uint32_t w = 0, h = 0;
        EXPECT_TRUE (gui->get_size (clap->plugin, &w, &h));
        return { w, h };
    }

    std::pair<std::uint32_t, std::uint32_t> adjusted (std::uint32_t w, std::uint32_t h)
    {
        EXPECT_TRUE (gui->adjust_size (clap->plugin, &w, &h));
        return { w, h };
    }

    host::WindowManagerAtoms atoms;
    std::unique_ptr<ClapHost> clap;
    const clap_plugin_gui_t* gui = nullptr;
};

using Size = std::pair<std::uint32_t, std::uint32_t>;

TEST_F (ClapWindow, EmbedsAtTheDesignSizeTimesTheHostsScale)
{
    EXPECT_FALSE (gui->is_api_supported (clap->plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (clap->plugin, CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_TRUE (gui->is_api_supported (clap->plugin, CLAP_WINDOW_API_X11, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (clap->plugin, &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    for (double scale : { 1.0, 2.0 })
    {
        SCOPED_TRACE (scale);
        const Size design { (std::uint32_t) (820 * scale), (std::uint32_t) (570 * scale) };
        ASSERT_TRUE (gui->create (clap->plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_EQ (clap->timers.size(), 1u);
        EXPECT_LE (clap->timers[0].second, 40u);
        EXPECT_TRUE (gui->set_scale (clap->plugin, scale));
        EXPECT_TRUE (gui->can_resize (clap->plugin));
        clap_gui_resize_hints_t hints {};
        ASSERT_TRUE (gui->get_resize_hints (clap->plugin, &hints));
        EXPECT_TRUE (hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
        EXPECT_EQ (hints.aspect_ratio_width * 570, hints.aspect_ratio_height * 820);
        EXPECT_EQ (size(), design);

        ClapHostWindow parent;
        const auto window = x11Window (parent.window);
        ASSERT_TRUE (gui->set_parent (clap->plugin, &window));
        ASSERT_TRUE (gui->show (clap->plugin));
        runTimersFor (200);
        ASSERT_EQ (parent.children().size(), 1u);
        EXPECT_EQ (parent.children()[0].getWidth(), (int) design.first);
        EXPECT_EQ (parent.children()[0].getHeight(), (int) design.second);

        // A host's drag: snapped to the design's proportions, between 100 % and 200 %.
        EXPECT_EQ (adjusted (100, 100), design);
        EXPECT_EQ (adjusted (5000, 5000), (Size { (std::uint32_t) (1640 * scale), (std::uint32_t) (1140 * scale) }));
        if (scale == 1.0)
        {
            EXPECT_EQ (adjusted (1000, 1000), (Size { 1000, 695 }));
            EXPECT_TRUE (gui->set_size (clap->plugin, 1000, 695));
            runTimersFor (200);
            EXPECT_EQ (size(), (Size { 1000, 695 }));
            EXPECT_EQ (parent.children()[0].getWidth(), 1000);
            EXPECT_EQ (parent.children()[0].getHeight(), 695);
        }
        // The window asked the host for no other size of its own accord.
        EXPECT_TRUE (clap->resizeRequests.empty());

        gui->destroy (clap->plugin);
        EXPECT_TRUE (clap->timers.empty());
        EXPECT_TRUE (parent.children().empty());
    }
}

// set_scale before set_parent, with what a hostile or confused host may pass: a
// request that is no number, zero or negative is refused and changes nothing, any
// other is kept between 1 and 4, and the sizes the plug-in reports never exceed the
// design at 4 screen pixels per design pixel.
TEST_F (ClapWindow, HostScalesAreRefusedOrKeptWithinRange)
{
    struct Case { double scale; bool accepted; double kept; };
    const Case cases[] = { { 0.0, false, 1.0 },  { std::nan (""), false, 1.0 }, { -1.0, false, 1.0 }, { 0.25, true, 1.0 },
                           { 4.0, true, 4.0 },   { 64.0, true, 4.0 },           { 1.0e9, true, 4.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        ASSERT_TRUE (gui->create (clap->plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_EQ (gui->set_scale (clap->plugin, c.scale), c.accepted);
        const Size design { (std::uint32_t) std::lround (820 * c.kept), (std::uint32_t) std::lround (570 * c.kept) };
        EXPECT_EQ (size(), design);
        const auto largest = adjusted (1u << 30, 1u << 30);
        EXPECT_LE (largest.first, 4u * 820u);
        EXPECT_LE (largest.second, 4u * 570u);

        ClapHostWindow parent;
        const auto window = x11Window (parent.window);
        ASSERT_TRUE (gui->set_parent (clap->plugin, &window));
        ASSERT_TRUE (gui->show (clap->plugin));
        runTimersFor (100);
        ASSERT_EQ (parent.children().size(), 1u);
        EXPECT_EQ (parent.children()[0].getWidth(), (int) design.first);
        gui->destroy (clap->plugin);
    }
}

// A host that refuses the size a new scale asks for keeps the window as it is: the
// plug-in's size, its X window and its scale stay, and set_scale says it was not
// applied. A host that agrees gets the new size.
TEST_F (ClapWindow, ARefusedResizeKeepsTheWindowAsItIs)
{
    ClapHostWindow parent;
    openEditorIn (parent);
    runTimersFor (100);

    clap->refusesResizing = true;
    EXPECT_FALSE (gui->set_scale (clap->plugin, 2.0));
    runTimersFor (100);
    ASSERT_EQ (clap->resizeRequests.size(), 1u);
    EXPECT_EQ (clap->resizeRequests.back(), (Size { 1640, 1140 }));
    EXPECT_EQ (size(), (Size { 820, 570 }));
    ASSERT_EQ (parent.children().size(), 1u);
    EXPECT_EQ (parent.children()[0].getWidth(), 820);
    EXPECT_EQ (parent.children()[0].getHeight(), 570);

    clap->refusesResizing = false;
    EXPECT_TRUE (gui->set_scale (clap->plugin, 2.0));
    runTimersFor (100);
    EXPECT_EQ (size(), (Size { 1640, 1140 }));
    EXPECT_EQ (parent.children()[0].getWidth(), 1640);
    gui->destroy (clap->plugin);
}

// A host that has started processing but sends no process call (a transport at rest,
// as in Qtractor): an editor change still asks for a flush and a process call, and
// the host's flush delivers it.
TEST_F (ClapWindow, EditorChangesReachAHostThatIsActiveButNotProcessing)
{
    if (! host::hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    ClapHostWindow parent;
    openEditorIn (parent);
    ASSERT_TRUE (clap->activate (48000.0, 512));
    runTimersFor (500);

    clap->flushRequests = clap->processRequests = 0;
    host::clickAt (atoms.display, bypassEmblem, Button1);
    runTimersFor (300);
    EXPECT_GT (clap->flushRequests, 0);
    EXPECT_GT (clap->processRequests, 0);
    clap->fromPlugin.clear();
    clap->flush(); // on the audio thread, as an active plug-in's flush is
    EXPECT_EQ (describe (eventsFor (*clap, Param::bypass)), "begin value 1.000000 end ");
    clap->deactivate();
    gui->destroy (clap->plugin);
}

// Opening the editor on the host's values, each a float step or so off what the
// plug-in makes of them, tells the host nothing: no value, no gesture, no changed
// project, no request to pass anything on.
TEST_F (ClapWindow, OpeningTheEditorTellsTheHostNothing)
{
    ClapHostWindow parent;
    ASSERT_TRUE (clap->activate (48000.0, 512));
    juce::AudioBuffer<float> silence (2, 512);
    for (const auto& v : host::heldValues)
    {
        SCOPED_TRACE (v.monoFreq);
        std::vector<ClapHost::ParamEvent> events;
        const std::pair<Param, float> values[] = { { Param::monoFreq, v.monoFreq }, { Param::slope, v.slope },
                                                   { Param::width, v.width },       { Param::air, v.air },
                                                   { Param::bypass, v.bypass },     { Param::output, v.output },
                                                   { Param::monoCheck, v.monoCheck }, { Param::delta, v.delta },
                                                   { Param::monoGuard, v.monoGuard } };
        for (const auto& [p, value] : values)
            events.push_back ({ 0, params::info (p).clapId, (double) value });
        silence.clear();
        clap->process (silence, 0, 512, events);
        clap->fromPlugin.clear();
        clap->dirtyMarks = clap->flushRequests = clap->processRequests = clap->callbackRequests = 0;

        openEditorIn (parent);
        runTimersFor (300);
        silence.clear();
        clap->process (silence, 0, 512);
        gui->destroy (clap->plugin);
        EXPECT_EQ (describe (clap->fromPlugin), "");
        EXPECT_EQ (clap->dirtyMarks, 0);
        EXPECT_EQ (clap->flushRequests + clap->processRequests, 0);
    }
    clap->deactivate();
}

// Opening and closing, with show and hide in any order a host may call them, and an
// instance destroyed with its editor open: no window, timer or popup stays.
TEST_F (ClapWindow, OpeningAndClosingLeavesNothingBehind)
{
    ClapHostWindow parent;
    const auto window = x11Window (parent.window);
    const auto before = mappedTopLevelWindows (atoms.display);
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_TRUE (gui->create (clap->plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE (gui->create (clap->plugin, CLAP_WINDOW_API_X11, false)); // one editor at a time
        if (i % 5 == 1)
            gui->set_scale (clap->plugin, 1.5);
        ASSERT_TRUE (gui->set_parent (clap->plugin, &window));
        switch (i % 4)
        {
            case 0: gui->show (clap->plugin); clap->runTimers(); gui->hide (clap->plugin); break;
            case 1: break;
            case 2: gui->show (clap->plugin); break;
            default: gui->hide (clap->plugin); gui->show (clap->plugin); gui->show (clap->plugin); break;
        }
        for (int t = 0; t < 3; ++t)
            clap->runTimers();
        gui->destroy (clap->plugin);
        gui->destroy (clap->plugin);
        EXPECT_TRUE (parent.children().empty());
        EXPECT_TRUE (clap->timers.empty());
    }
    ASSERT_TRUE (gui->create (clap->plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_parent (clap->plugin, &window));
    gui->show (clap->plugin);
    clap->runTimers();
    clap.reset();
    EXPECT_TRUE (parent.children().empty());
    EXPECT_EQ (mappedTopLevelWindows (atoms.display), before);
}

// The editor's own changes reach the host as gesture, value and gesture end: through
// a flush the plug-in asks for while it does not process, and through process while
// it does; the host hears that the project changed.
TEST_F (ClapWindow, EditorChangesReachTheHostAsGestures)
{
    if (! host::hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    ClapHostWindow parent;
    openEditorIn (parent);
    runTimersFor (500);

    // A click on the bypass emblem, the plug-in inactive.
    host::clickAt (atoms.display, bypassEmblem, Button1);
    runTimersFor (300);
    EXPECT_GT (clap->flushRequests, 0);
    EXPECT_GE (clap->dirtyMarks, 1);
    EXPECT_EQ (clap->value (params::info (Param::bypass).clapId), 1.0);
    clap->flush();
    auto bypass = eventsFor (*clap, Param::bypass);
    ASSERT_EQ (describe (bypass), "begin value 1.000000 end ");

    // A drag up the WIDTH knob while the plug-in processes.
    ASSERT_TRUE (clap->activate (48000.0, 512));
    clap->fromPlugin.clear();
    XTestFakeMotionEvent (atoms.display, -1, host::widthKnob.x, host::widthKnob.y, CurrentTime);
    XFlush (atoms.display);
    runTimersFor (150);
    XTestFakeButtonEvent (atoms.display, Button1, True, CurrentTime);
    XFlush (atoms.display);
    runTimersFor (100);
    for (int step = 1; step <= 6; ++step)
    {
        XTestFakeMotionEvent (atoms.display, -1, host::widthKnob.x, host::widthKnob.y - 10 * step, CurrentTime);
        XFlush (atoms.display);
        runTimersFor (50);
    }
    XTestFakeButtonEvent (atoms.display, Button1, False, CurrentTime);
    XFlush (atoms.display);
    runTimersFor (300);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    EXPECT_EQ (clap->process (block, 0, 512), CLAP_PROCESS_CONTINUE);
    const auto width = eventsFor (*clap, Param::width);
    ASSERT_GE (width.size(), 3u) << describe (width);
    EXPECT_EQ (width.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN) << describe (width);
    EXPECT_EQ (width.back().type, CLAP_EVENT_PARAM_GESTURE_END) << describe (width);
    // Every step of the drag, in order, the last one what the plug-in now holds.
    for (size_t i = 1; i + 1 < width.size(); ++i)
    {
        EXPECT_EQ (width[i].type, CLAP_EVENT_PARAM_VALUE) << describe (width);
        EXPECT_GT (width[i].value, i == 1 ? 1.0 : width[i - 1].value) << describe (width);
    }
    EXPECT_EQ (clap->value (params::info (Param::width).clapId), width[width.size() - 2].value);
    clap->deactivate();
    gui->destroy (clap->plugin);
}

// A/B and undo through the window as a user works them, the host hearing each change
// as gesture, value and gesture end events (the plug-in processing): the host's own
// Width 1.8 in A; B, a copy, dragged wider in the window; back to A, which the host
// hears as Width alone; Ctrl+Z, which brings B back the same way. The plug-in's values
// are what the host heard last.
TEST_F (ClapWindow, ABAndUndoReachTheHostAsGestureEvents)
{
    if (! host::hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    ClapHostWindow parent;
    openEditorIn (parent);
    ASSERT_TRUE (clap->activate (48000.0, 512));
    const auto widthId = params::info (Param::width).clapId;
    juce::AudioBuffer<float> block (2, 512);
    const auto play = [&] (std::vector<ClapHost::ParamEvent> events = {}) {
        block.clear();
        EXPECT_EQ (clap->process (block, 0, 512, events), CLAP_PROCESS_CONTINUE);
    };
    play ({ { 0, widthId, 1.8 } });
    runTimersFor (500);
    const auto wait = [this] (int ms) { runTimersFor (ms); };
    const auto heard = [&] {
        runTimersFor (100);
        play();
        auto events = eventsFor (*clap, Param::width);
        clap->fromPlugin.clear();
        return describe (events);
    };

    host::clickAt (atoms.display, host::compareRow::slotB, Button1);
    runTimersFor (300);
    EXPECT_EQ (heard(), ""); // B starts as a copy of A
    host::dragUp (atoms.display, host::widthKnob, 60, wait);
    const auto drag = heard();
    EXPECT_TRUE (drag.rfind ("begin value ", 0) == 0 && drag.size() > 10 && drag.substr (drag.size() - 4) == "end ") << drag;
    const double dragged = clap->value (widthId);
    EXPECT_GT (dragged, 1.8);

    host::clickAt (atoms.display, host::compareRow::slotA, Button1);
    runTimersFor (300);
    EXPECT_EQ (heard(), "begin value 1.800000 end ");
    EXPECT_FLOAT_EQ ((float) clap->value (widthId), 1.8f);

    host::pressKeys (atoms.display, { XK_Control_L, XK_z }, wait);
    const auto undone = heard();
    EXPECT_EQ (undone, "begin value " + std::to_string (dragged) + " end ");
    EXPECT_EQ (clap->value (widthId), dragged);
    clap->deactivate();
    gui->destroy (clap->plugin);
}

namespace
{
// The host's own events, as it sends them from its controls: gesture begin, values,
// gesture end for one parameter, through flush on the audio thread (the plug-in active).
void sendFromTheHost (ClapHost& clap, clap_id id, std::initializer_list<double> values, bool begin, bool end)
{
    std::vector<clap_event_param_value_t> valueEvents;
    std::vector<clap_event_param_gesture_t> gestures;
    std::vector<const clap_event_header_t*> order;
    valueEvents.reserve (values.size());
    gestures.reserve (2);
    const auto gesture = [&] (std::uint16_t type) {
        gestures.push_back ({ { sizeof (clap_event_param_gesture_t), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 }, id });
        order.push_back (&gestures.back().header);
    };
    if (begin)
        gesture (CLAP_EVENT_PARAM_GESTURE_BEGIN);
    for (const double v : values)
    {
        valueEvents.push_back ({ { sizeof (clap_event_param_value_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 },
                                 id, nullptr, -1, -1, -1, -1, v });
        order.push_back (&valueEvents.back().header);
    }
    if (end)
        gesture (CLAP_EVENT_PARAM_GESTURE_END);
    const clap_input_events_t in { &order,
                                   [] (const clap_input_events_t* l) {
                                       return (std::uint32_t) static_cast<const std::vector<const clap_event_header_t*>*> (l->ctx)->size();
                                   },
                                   [] (const clap_input_events_t* l, std::uint32_t i) {
                                       return (*static_cast<const std::vector<const clap_event_header_t*>*> (l->ctx))[i];
                                   } };
    const clap_output_events_t out { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };
    const bool wasAudio = ClapHost::onAudioThread();
    ClapHost::onAudioThread() = true;
    clap.params()->flush (clap.plugin, &in, &out);
    ClapHost::onAudioThread() = wasAudio;
}
} // namespace

// A gesture at the host's own controls (begin, values over several of the editor's
// ticks, end) is one step of the plug-in's undo history: Ctrl+Z in the window takes
// the whole of it back, as one gesture the host hears.
TEST_F (ClapWindow, AGestureAtTheHostsControlsIsOneUndoStep)
{
    if (! host::hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    ClapHostWindow parent;
    openEditorIn (parent);
    ASSERT_TRUE (clap->activate (48000.0, 512));
    runTimersFor (500);
    const auto widthId = params::info (Param::width).clapId;
    // The window's history begins with a change of the user's in it.
    host::clickAt (atoms.display, host::compareRow::slotB, Button1);
    runTimersFor (300);

    sendFromTheHost (*clap, widthId, { 1.2 }, true, false);
    runTimersFor (200);
    sendFromTheHost (*clap, widthId, { 1.4, 1.5 }, false, false);
    runTimersFor (200);
    sendFromTheHost (*clap, widthId, { 1.6 }, false, true);
    runTimersFor (300);
    EXPECT_FLOAT_EQ ((float) clap->value (widthId), 1.6f);

    clap->fromPlugin.clear();
    host::pressKeys (atoms.display, { XK_Control_L, XK_z }, [this] (int ms) { runTimersFor (ms); });
    clap->flush();
    EXPECT_EQ (describe (eventsFor (*clap, Param::width)), "begin value 1.000000 end ");
    EXPECT_FLOAT_EQ ((float) clap->value (widthId), 1.0f);
    clap->deactivate();
    gui->destroy (clap->plugin);
}

// A preset the host's browser loads while the editor is open: the preset box names it
// (its pixels change, and come back with the preset that was there before), and none
// of it goes back to the host as the user's edit.
TEST_F (ClapWindow, APresetTheHostLoadsShowsInThePresetBox)
{
    ClapHostWindow parent;
    openEditorIn (parent);
    runTimersFor (500);
    const auto children = parent.children();
    ASSERT_EQ (children.size(), 1u);
    // The preset bar at 100 %, in the window's design pixels.
    const auto presetBar = juce::Rectangle<int> (24, 84, 772, 32) + children[0].getPosition();
    // Pixels that differ by more than the box's edge does from one repaint to the next
    // (a level or two where its anti-aliased border meets the brushed metal).
    const auto pixelsDiffering = [] (const juce::Image& a, const juce::Image& b) {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const int most = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                             std::abs (p.getBlue() - q.getBlue()));
                n += most > 8 ? 1 : 0;
            }
        return n;
    };
    // The bar as it stands once it has stopped changing (a loaded machine paints late),
    // the pointer away from it.
    if (host::hasXTest (atoms.display))
    {
        XTestFakeMotionEvent (atoms.display, -1, 2400, 1500, CurrentTime);
        XFlush (atoms.display);
    }
    const auto settledBar = [&] {
        auto shown = host::grabScreen (atoms.display, presetBar);
        for (int tries = 0; tries < 40; ++tries)
        {
            runTimersFor (100);
            auto again = host::grabScreen (atoms.display, presetBar);
            if (pixelsDiffering (shown, again) == 0)
                break;
            shown = again;
        }
        return shown;
    };
    const auto before = settledBar();
    ASSERT_TRUE (before.isValid());

    // The bar once it shows what `shows` looks for, or as it stands after 20 s: the box
    // follows the preset on the editor's next timer tick, which a loaded machine runs
    // late, so a bar that has not changed yet is not yet a bar that will not change.
    const auto barOnceIt = [&] (auto&& shows) {
        auto shown = settledBar();
        for (int tries = 0; tries < 200 && ! shows (shown); ++tries)
        {
            runTimersFor (100);
            shown = settledBar();
        }
        return shown;
    };

    clap->fromPlugin.clear();
    ASSERT_TRUE (clap->loadPreset (clap12::locationPlugin, nullptr, "Bass Safe"));
    EXPECT_GT (pixelsDiffering (before, barOnceIt ([&] (const juce::Image& bar) { return pixelsDiffering (before, bar) > 100; })), 100);
    ASSERT_TRUE (clap->loadPreset (clap12::locationPlugin, nullptr, "Init (Neutral)"));
    EXPECT_EQ (pixelsDiffering (before, barOnceIt ([&] (const juce::Image& bar) { return pixelsDiffering (before, bar) == 0; })), 0);

    clap->flush();
    EXPECT_TRUE (clap->fromPlugin.empty()) << describe (clap->fromPlugin);
    EXPECT_EQ (clap->valueRescans, 2);
    gui->destroy (clap->plugin);
}
