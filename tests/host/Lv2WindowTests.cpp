// The LV2 edition's window through JUCE's LV2 hosting, in a real window on an X server
// (ctest runs these on a virtual X server): the UI wrapper hands every size the host sets to
// the editor through setBoundsConstrained, and the host's display scale through the
// ui:scaleFactor option.
#include "HostFixture.h"
#include "HostWindow.h"
#include "Lv2Fixture.h"

#include <optional>

using namespace VTX;
using namespace VTX::test;
using namespace VTX::test::host;

namespace
{
// The editor's background colour (the palette's darkest surface), which fills the
// bands beside a letterboxed design.
const juce::Colour backgroundColour { 0xff0b0b0fu };

// The row, near `designY` scaled, where the gold rule under the header is brightest
// at column x.
int goldRuleRow (const juce::Image& image, int x, int fromY, int toY)
{
    int best = -1;
    float bestBrightness = 0.0f;
    for (int y = fromY; y <= toY; ++y)
    {
        const auto c = image.getPixelAt (x, y);
        const bool gold = c.getRed() > 180 && c.getGreen() > 140 && c.getBlue() < 120;
        if (gold && c.getBrightness() > bestBrightness)
        {
            best = y;
            bestBrightness = c.getBrightness();
        }
    }
    return best;
}
// JUCE 7.0.5's LV2 host on Linux embeds the plug-in's X window in a holder window that
// it leaves at 1 x 1 pixel, so the server clips the plug-in's picture to one pixel
// (the plug-in's window itself has the right size). Growing every holder to its one
// child shows the picture as a host whose holder follows its client would.
void growHoldersToTheirClient (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    XWindowAttributes self;
    XGetWindowAttributes (display, window, &self);
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes child;
        if (XGetWindowAttributes (display, children[i], &child) != 0 && count == 1
            && (child.width > self.width || child.height > self.height))
            XResizeWindow (display, window, (unsigned) child.width, (unsigned) child.height);
        growHoldersToTheirClient (display, children[i]);
    }
    XFree (children);
}
} // namespace

class Lv2Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (host::lv2Bundle() == juce::File())
            GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
        if (atoms.display == nullptr)
            GTEST_SKIP() << "no X display (run it on an X server, e.g. tests/support/with-xvfb.sh)";
        windowSettingsFile().deleteFile(); // 100 %
        instance = host::createLv2Instance (host::lv2Bundle());
        ASSERT_NE (instance, nullptr);
        window = std::make_unique<HostWindow> (*instance);
        ASSERT_NE (window->editor, nullptr);
        window->window.setTopLeftPosition (0, 0);
        pumpMessages (300);
    }

    void TearDown() override
    {
        window.reset();
        instance.reset();
    }

    juce::Image shown()
    {
        growHoldersToTheirClient (atoms.display, DefaultRootWindow (atoms.display));
        XSync (atoms.display, False);
        pumpMessages (300);
        return grabScreen (atoms.display, window->editor->getScreenBounds());
    }

    // What the screen shows once `painted` holds for it, or after about 15 s: the
    // server shows the window before the plug-in has painted all of it, and the first
    // paint at a new scale may first decode that scale's pictures, which takes seconds
    // in a sanitizer build.
    template <typename Predicate>
    juce::Image shownWhen (Predicate painted)
    {
        auto image = shown();
        for (int tries = 0; tries < 50 && ! painted (image); ++tries)
            image = shown();
        return image;
    }

    juce::Image shownWithRuleAt (int x, int fromY, int toY, int expectedRow, int tolerance = 0)
    {
        return shownWhen ([=] (const juce::Image& image)
                          { return std::abs (goldRuleRow (image, x, fromY, toY) - expectedRow) <= tolerance; });
    }

    WindowManagerAtoms atoms;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<HostWindow> window;
};

// i3 tiles the host's window to 1280 x 870 and the host hands that size on: the
// design is scaled uniformly to fit (by 870 / 570), centred on the background colour,
// not laid out again at the new size.
TEST_F (Lv2Window, AHostImposedSizeShowsTheDesignScaledAndCentred)
{
    auto& editor = *window->editor;
    ASSERT_EQ (editor.getWidth(), 820);
    ASSERT_EQ (editor.getHeight(), 570);
    const auto at100 = shownWithRuleAt (410, 68, 76, 72);
    ASSERT_EQ (goldRuleRow (at100, 410, 68, 76), 72);

    editor.setSize (1280, 870);
    pumpMessages (300);
    const float scale = 870.0f / 570.0f;
    const int left = juce::roundToInt ((1280.0f - 820.0f * scale) * 0.5f); // 14
    const auto image = shownWhen ([&] (const juce::Image& i)
    {
        return std::abs (goldRuleRow (i, 640, 60, 130) - juce::roundToInt (72.0f * scale)) <= 2
               && i.getPixelAt (left / 2, 865) == backgroundColour && i.getPixelAt (1279 - left / 2, 865) == backgroundColour;
    });
    ASSERT_EQ (image.getWidth(), 1280);

    // The rule under the header, scaled with everything else, at its scaled height.
    EXPECT_NEAR (goldRuleRow (image, 640, 60, 130), juce::roundToInt (72.0f * scale), 2);
    // Bands of the background colour at both sides, none above or below.
    for (int y : { 5, 435, 865 })
    {
        EXPECT_EQ (image.getPixelAt (left / 2, y), backgroundColour) << y;
        EXPECT_EQ (image.getPixelAt (1279 - left / 2, y), backgroundColour) << y;
    }
    // The footer's emblem (the bypass switch, at the design's lower right corner) is
    // inside the window: something other than background where its centre lands.
    const auto emblem = juce::Point<float> (750.0f + 23.0f, 530.0f + 18.0f) * scale + juce::Point<float> ((float) left, 0.0f);
    EXPECT_NE (image.getPixelAt ((int) emblem.x, (int) emblem.y), backgroundColour);
    EXPECT_LT (emblem.y, 870.0f);
}

// The host's ui:scaleFactor multiplies the window: the plug-in asks for twice its size.
TEST_F (Lv2Window, TheHostsScaleFactorDoublesTheWindow)
{
    auto& editor = *window->editor;
    editor.setScaleFactor (2.0f);
    pumpMessages (300);
    EXPECT_EQ (editor.getWidth(), 1640);
    EXPECT_EQ (editor.getHeight(), 1140);
    const auto image = shownWithRuleAt (820, 136, 152, 144);
    EXPECT_EQ (goldRuleRow (image, 820, 136, 152), 144);
}

// ui:scaleFactor is kept between 1 and 4 whatever the host asks: the plug-in never
// asks for more than the design at 4 screen pixels per design pixel, and 64 or 1e9
// neither crash it nor stall its frames.
TEST_F (Lv2Window, HostScaleFactorsAreKeptWithinRange)
{
    auto& editor = *window->editor;
    struct Case { float scale; int width, height; };
    for (const auto c : { Case { 0.25f, 820, 570 }, Case { 4.0f, 3280, 2280 }, Case { 64.0f, 3280, 2280 },
                          Case { 1.0e9f, 3280, 2280 }, Case { 1.0f, 820, 570 } })
    {
        SCOPED_TRACE (c.scale);
        editor.setScaleFactor (c.scale);
        pumpMessages (300);
        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
    }
}

namespace
{
// Places on the window at 100 %, in design pixels.
const juce::Point<int> monoCheckButton { 719, 434 };
const juce::Point<int> bypassEmblem { 773, 548 };
const juce::Rectangle<int> widthKnobArea { 166, 388, 78, 114 };

// What a host's parameter hears: each value, and the gestures around them.
struct ParameterEvents final : juce::AudioProcessorParameter::Listener
{
    explicit ParameterEvents (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterEvents() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float value) override { events.add ("value " + juce::String (value)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    juce::StringArray events;
};

void runBlocks (juce::AudioPluginInstance& instance, int blocks)
{
    juce::AudioBuffer<float> silence (2, 512);
    for (int i = 0; i < blocks; ++i)
    {
        silence.clear();
        juce::MidiBuffer midi;
        instance.processBlock (silence, midi);
    }
}

juce::AudioBuffer<float> noise (int samples)
{
    juce::Random random (5);
    juce::AudioBuffer<float> buffer (2, samples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    return buffer;
}
} // namespace

// A click on the editor's MONO CHECK reaches the host as a port write inside a gesture
// (LV2's touch), so the host's control, its automation and a Touch pass follow it.
TEST_F (Lv2Window, AnEditorClickReachesTheHostsPortInsideAGesture)
{
    if (! hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    auto* monoCheck = host::findParameter (*instance, "Mono Check");
    ASSERT_NE (monoCheck, nullptr);
    ASSERT_EQ (monoCheck->getCurrentValueAsText(), "Off");
    ParameterEvents heard (*monoCheck);

    instance->prepareToPlay (48000.0, 512);
    // On screen and painted (a sanitizer build takes seconds), so the click lands on it.
    shownWithRuleAt (410, 68, 76, 72);
    clickAt (atoms.display, window->editor->getScreenPosition() + monoCheckButton, Button1);
    // The host hands the plug-in window's port writes over with its next block.
    pumpUntil ([&] {
        runBlocks (*instance, 1);
        return heard.events.contains ("end") && monoCheck->getCurrentValueAsText() == "On";
    });
    instance->releaseResources();

    EXPECT_EQ (monoCheck->getCurrentValueAsText(), "On");
    // JUCE's host passes the touches on at once and the written value with its next
    // block, so the value follows the gesture here.
    const auto begin = heard.events.indexOf ("begin");
    EXPECT_GE (begin, 0) << heard.events.joinIntoString (", ");
    EXPECT_GT (heard.events.indexOf ("end"), begin) << heard.events.joinIntoString (", ");
    EXPECT_TRUE (heard.events.contains ("value 1")) << heard.events.joinIntoString (", ");
}

namespace
{
// Where the graph puts a frequency and its handles' row, at 100 % in design pixels: the
// graph at (26, 132), 520 x 192, its plot 16 px in and 488 px wide on a log axis from
// 20 Hz, the handles at -6.02 dB of +7 to -36 dB over 154 px from 12 px down.
juce::Point<int> onTheHandlesRow (float hertz)
{
    const float x = 26.0f + 16.0f + 488.0f * std::log10 (hertz / 20.0f) / 3.0f;
    const float y = 132.0f + 12.0f + 154.0f * (7.0f + 6.0206f) / 43.0f;
    return juce::Point<float> (x, y).roundToInt();
}
const juce::Rectangle<int> graphArea { 26, 132, 520, 192 };
const juce::Point<int> lowWidthKnob { 291, 436 };

// A drag with the real pointer, in steps, the message loop run between them.
void dragWith (Display* display, juce::Point<int> from, juce::Point<int> to)
{
    XTestFakeMotionEvent (display, -1, from.x, from.y, CurrentTime);
    XFlush (display);
    pumpMessages (150);
    XTestFakeButtonEvent (display, Button1, True, CurrentTime);
    XFlush (display);
    pumpMessages (50);
    for (int step = 1; step <= 6; ++step)
    {
        const auto at = from + (to - from) * step / 6;
        XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime);
        XFlush (display);
        pumpMessages (50);
    }
    XTestFakeButtonEvent (display, Button1, False, CurrentTime);
    XFlush (display);
    pumpMessages (300);
}
} // namespace

// The band controls travel as the others do: a drag of the Low/Mid handle and of the LOW
// knob each reach the host's port inside one gesture, and a value the host sets on
// Mid/High moves its handle. (Every edition's editor writes through the same parameter
// attachments; what differs per format is the parameter's way to the host, the same for
// every parameter and tested with the other controls.)
TEST_F (Lv2Window, TheBandControlsReachTheHostInsideGesturesAndFollowIt)
{
    if (! hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    auto* lowMid = host::findParameter (*instance, "Low/Mid");
    auto* lowWidth = host::findParameter (*instance, "Low Width");
    auto* midHigh = host::findParameter (*instance, "Mid/High");
    ASSERT_TRUE (lowMid != nullptr && lowWidth != nullptr && midHigh != nullptr);
    ASSERT_EQ (lowMid->getCurrentValueAsText(), "600");
    ParameterEvents heardSplit (*lowMid), heardWidth (*lowWidth);

    instance->prepareToPlay (48000.0, 512);
    shownWithRuleAt (410, 68, 76, 72);
    const auto origin = window->editor->getScreenPosition();
    dragWith (atoms.display, origin + onTheHandlesRow (600.0f), origin + onTheHandlesRow (1200.0f));
    dragWith (atoms.display, origin + lowWidthKnob, origin + lowWidthKnob - juce::Point<int> (0, 40));
    pumpUntil ([&] {
        runBlocks (*instance, 1);
        return heardSplit.events.contains ("end") && heardWidth.events.contains ("end");
    });

    // JUCE's host passes the touches on at once and the written values with its next
    // blocks, so the values follow the gesture here.
    for (auto* heard : { &heardSplit, &heardWidth })
    {
        const auto& events = heard->events;
        const auto begin = events.indexOf ("begin"), end = events.indexOf ("end");
        EXPECT_GE (begin, 0) << events.joinIntoString (", ");
        EXPECT_GT (end, begin) << events.joinIntoString (", ");
        int values = 0;
        for (int i = begin + 1; i < events.size(); ++i)
            values += events[i].startsWith ("value") ? 1 : 0;
        EXPECT_GT (values, 1) << events.joinIntoString (", ");
    }
    EXPECT_NEAR (lowMid->getCurrentValueAsText().getFloatValue(), 1200.0f, 40.0f);
    EXPECT_GT (lowWidth->getCurrentValueAsText().getFloatValue(), 1.1f);

    // The host moves Mid/High: the graph's picture changes.
    const auto graph = [&] { return shown().getClippedImage (graphArea); };
    runBlocks (*instance, 2);
    pumpMessages (300);
    const auto before = graph();
    midHigh->setValueNotifyingHost (midHigh->getValueForText ("9000"));
    EXPECT_TRUE (pumpUntil ([&] {
        runBlocks (*instance, 1);
        const auto after = graph();
        int changed = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        return changed > 300;
    })) << "the graph looks the same with Mid/High at 4 and at 9 kHz";
    instance->releaseResources();
}

// A value the host sets on a port reaches the editor: the knob turns.
TEST_F (Lv2Window, AHostsValueTurnsTheEditorsKnob)
{
    auto* width = host::findParameter (*instance, "Width");
    ASSERT_NE (width, nullptr);
    const auto knob = [&] {
        return shown().getClippedImage (widthKnobArea);
    };
    instance->prepareToPlay (48000.0, 512);
    runBlocks (*instance, 2);
    pumpMessages (300);
    const auto before = knob();

    width->setValueNotifyingHost (width->getValueForText ("2"));
    const auto changedPixels = [&] {
        runBlocks (*instance, 1);
        const auto after = knob();
        int changed = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        return changed;
    };
    EXPECT_TRUE (pumpUntil ([&] { return changedPixels() > 200; })) << "the WIDTH knob looks the same at 1 and at 2";
    instance->releaseResources();
}

// Bypass from the editor's emblem and from the host's own switch (the lv2:enabled
// port) play alike: each starts the same 5 ms crossfade at the start of a block, the
// host's switch from the block it is set in, the editor's once the host has set it on
// its port (the editor writes the port at its next idle call, the host sets it with
// its next block), and the host's switch shows the editor's.
TEST_F (Lv2Window, TheEditorsBypassAndTheHostsSwitchCrossfadeAlike)
{
    if (! hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    auto other = host::createLv2Instance (host::lv2Bundle());
    auto plain = host::createLv2Instance (host::lv2Bundle());
    ASSERT_TRUE (other != nullptr && plain != nullptr);
    for (auto* i : { instance.get(), other.get(), plain.get() })
    {
        i->prepareToPlay (48000.0, 512);
        runBlocks (*i, 2);
    }

    // The emblem glows red once the editor has taken the click (a sanitizer build may
    // take seconds).
    const auto emblem = juce::Rectangle<int> (750, 530, 46, 36);
    const auto before = shownWithRuleAt (410, 68, 76, 72).getClippedImage (emblem);
    clickAt (atoms.display, window->editor->getScreenPosition() + bypassEmblem, Button1);
    shownWhen ([&] (const juce::Image& now) {
        const auto e = now.getClippedImage (emblem);
        for (int y = 0; y < e.getHeight(); ++y)
            for (int x = 0; x < e.getWidth(); ++x)
                if (e.getPixelAt (x, y) != before.getPixelAt (x, y))
                    return true;
        return false;
    });
    pumpMessages (300);
    other->getBypassParameter()->setValueNotifyingHost (1.0f);

    // The dry weight of each output sample against the unbypassed output (plain) and
    // the input: 0 processed, 1 dry, and in between the crossfade. The three play block
    // by block, with the message thread's time between blocks as a host gives it, until
    // the editor's switch has played `blocks` blocks: the editor writes the port at an
    // idle call after the click, which a loaded machine runs late.
    constexpr int blocks = 8, mostBlocks = 600;
    const auto dry = noise (mostBlocks * 512);
    auto fromEditor = dry, fromHost = dry, processed = dry;
    const auto differsIn = [&] (int block) {
        for (int i = block * 512; i < (block + 1) * 512; ++i)
            if (fromEditor.getSample (0, i) != processed.getSample (0, i))
                return true;
        return false;
    };
    int played = 0, editorBlock = -1;
    while (played < mostBlocks && (editorBlock < 0 || played < editorBlock + blocks))
    {
        for (auto [i, buffer] : { std::pair { instance.get(), &fromEditor }, { other.get(), &fromHost }, { plain.get(), &processed } })
        {
            juce::AudioBuffer<float> block (buffer->getArrayOfWritePointers(), 2, played * 512, 512);
            juce::MidiBuffer midi;
            i->processBlock (block, midi);
        }
        if (editorBlock < 0 && differsIn (played))
            editorBlock = played;
        ++played;
        if (editorBlock < 0)
            pumpMessages (10);
    }
    const int end = played * 512;
    const auto fadeStart = [&] (const juce::AudioBuffer<float>& out) {
        for (int i = 0; i < end; ++i)
            if (out.getSample (0, i) != processed.getSample (0, i))
                return i;
        return -1;
    };
    const int editorStart = fadeStart (fromEditor), hostStart = fadeStart (fromHost);
    EXPECT_EQ (hostStart, 0);
    ASSERT_GE (editorStart, 0);
    EXPECT_EQ (editorStart % 512, 0) << editorStart;
    EXPECT_LT (editorStart + 240, end);
    // The same crossfade from its start on.
    int differing = 0;
    for (int i = 0; i + editorStart < end && i < 480; ++i)
    {
        const auto weight = [&] (const juce::AudioBuffer<float>& out, int at) {
            const float d = dry.getSample (0, at) - processed.getSample (0, at);
            return std::abs (d) > 1.0e-3f ? (out.getSample (0, at) - processed.getSample (0, at)) / d : -1.0f;
        };
        const float e = weight (fromEditor, editorStart + i), h = weight (fromHost, hostStart + i);
        if (e >= 0.0f && h >= 0.0f && std::abs (e - h) > 1.0e-3f)
            ++differing;
    }
    EXPECT_EQ (differing, 0);
    EXPECT_EQ (instance->getBypassParameter()->getCurrentValueAsText(), "On");
    // Both crossfades end on the dry signal.
    EXPECT_EQ (fromEditor.getSample (0, end - 1), dry.getSample (0, end - 1));
    EXPECT_EQ (fromHost.getSample (0, end - 1), dry.getSample (0, end - 1));
    for (auto* i : { instance.get(), other.get(), plain.get() })
        i->releaseResources();
}

// A project of the release without control ports restores its values, but the host's
// controls show their defaults (the project holds none for them) until the editor
// opens and hands the host every value that plays.
TEST (Lv2WindowRestore, OpeningTheEditorBringsTheHostsControlsToARestoredProject)
{
    WindowManagerAtoms atoms;
    HALCYRA_NEEDS_DISPLAY (atoms);
    if (host::lv2Bundle() == juce::File())
        GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
    const auto fixture = juce::File (HALCYRA_HOST_FIXTURES).getChildFile ("lv2-1.2.0-state.ttl").loadFileAsString();
    auto instance = host::createLv2Instance (host::lv2Bundle());
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    instance->setStateInformation (fixture.toRawUTF8(), (int) fixture.getNumBytesAsUTF8());
    runBlocks (*instance, 2);
    EXPECT_EQ (host::findParameter (*instance, "Width")->getCurrentValueAsText(), "1");

    {
        HostWindow window (*instance);
        ASSERT_NE (window.editor, nullptr);
        // The host takes the editor's writes with its blocks.
        pumpUntil ([&] {
            runBlocks (*instance, 1);
            return host::findParameter (*instance, "Width")->getCurrentValueAsText() == "1.8";
        });
    }
    const std::pair<const char*, const char*> shown[] = {
        { "Mono Maker", "160" }, { "Slope", "48 dB/oct" }, { "Width", "1.8" }, { "Air", "0.4" }, { "Output", "-1.5" },
    };
    for (auto [name, text] : shown)
        EXPECT_EQ (host::findParameter (*instance, name)->getCurrentValueAsText(), text) << name;
    instance->releaseResources();
}

namespace
{
// The size hints of the plug-in's own X window (the one below the host's window whose
// largest size is the design's 200 %), or nothing.
std::optional<XSizeHints> pluginWindowHints (Display* display, Window window)
{
    XSizeHints hints {};
    long supplied = 0;
    if (XGetWMNormalHints (display, window, &hints, &supplied) != 0 && (hints.flags & PMaxSize) != 0
        && hints.max_width == 1640 && hints.max_height == 1140)
        return hints;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    std::optional<XSizeHints> found;
    for (unsigned int i = 0; i < count && ! found; ++i)
        found = pluginWindowHints (display, children[i]);
    XFree (children);
    return found;
}
} // namespace

// After the size menu grew the window to 200 % and brought it back to 100 %, the
// plug-in's window still tells the host it can be as small as 100 %, so a host that
// embeds it by its size hints (suil in jalv) can shrink it again.
TEST_F (Lv2Window, AfterGrowingTheWindowStillAcceptsEverySizeDownTo100Percent)
{
    if (! hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    shownWithRuleAt (410, 68, 76, 72);
    // The menu opens scaled with the window: its items are 22 design pixels apart. The
    // left margin beside the graph is background, no control.
    const auto chooseSize = [&] (int itemsAboveTheBottom, int windowScale, int width) {
        return chooseFromMenu (atoms.display, window->editor->getScreenPosition() + juce::Point<int> (10, 300),
                               (8 + 22 * itemsAboveTheBottom) * windowScale,
                               [&] { return window->editor->getWidth() == width; });
    };
    const auto smallestSize = [&] {
        const auto hints = pluginWindowHints (atoms.display, DefaultRootWindow (atoms.display));
        return hints && (hints->flags & PMinSize) != 0 ? juce::Point<int> (hints->min_width, hints->min_height) : juce::Point<int>();
    };

    ASSERT_TRUE (chooseSize (0, 1, 1640)) << window->editor->getWidth(); // "200 %", the last item
    EXPECT_TRUE (pumpUntil ([&] { return smallestSize() == juce::Point<int> (820, 570); })) << smallestSize().toString();

    ASSERT_TRUE (chooseSize (4, 2, 820)) << window->editor->getWidth(); // "100 %"
    // The hints follow the size through the X server, later on a loaded machine (one
    // run on two busy cores read none at all here).
    EXPECT_TRUE (pumpUntil ([&] { return smallestSize() == juce::Point<int> (820, 570); })) << smallestSize().toString();
    windowSettingsFile().deleteFile();
}

// A/B and undo through the window as a user works them, each change a write of the
// host's port inside a touch, which the host hears as a gesture: the host's own Width
// 1.8 in A; B, a copy, dragged wider in the window; back to A, which the host hears as
// Width alone; Ctrl+Z, which brings B back the same way. The host's ports hold what the
// window shows.
TEST_F (Lv2Window, ABAndUndoWriteTheHostsPortsInsideTouches)
{
    if (! hasXTest (atoms.display))
        GTEST_SKIP() << "the X server has no XTEST extension";
    auto* width = host::findParameter (*instance, "Width");
    ASSERT_NE (width, nullptr);
    instance->prepareToPlay (48000.0, 512);
    width->setValueNotifyingHost (width->getValueForText ("1.8"));
    runBlocks (*instance, 2);
    shownWithRuleAt (410, 68, 76, 72);
    const auto at = [&] (juce::Point<int> design) { return window->editor->getScreenPosition() + design; };
    HostHears heard (*instance);
    // The host takes the window's writes with its blocks; JUCE's host passes the touches
    // on at once and the value with its next block, so the value may follow the gesture.
    const auto hears = [&] (const juce::String& expected, const juce::String& widthText, int milliseconds = 15000) {
        return pumpUntil (
            [&] {
                runBlocks (*instance, 1);
                const auto now = heard.summary();
                return (now == expected || now == expected.replace ("b v e", "b e v"))
                       && (widthText.isEmpty() || width->getCurrentValueAsText() == widthText);
            },
            milliseconds);
    };

    // JUCE's LV2 host may leave its holder of the plug-in's window at one pixel, which
    // takes the pointer's clicks: shown() grows it before each.
    clickAt (atoms.display, at (compareRow::slotB), Button1);
    runBlocks (*instance, 4);
    EXPECT_EQ (heard.summary(), ""); // B starts as a copy of A
    dragUp (atoms.display, at (widthKnob), 60);
    ASSERT_TRUE (hears ("Width: b v e", {})) << heard.summary();
    const auto dragged = width->getCurrentValueAsText();
    EXPECT_GT (dragged.getFloatValue(), 1.8f);
    // This host takes the window's writes only with the blocks the test runs: until it
    // has, the knob goes back to the port's value, and a switch would leave from that.
    const auto settle = [&] {
        for (int i = 0; i < 20; ++i)
        {
            runBlocks (*instance, 1);
            pumpMessages (30);
        }
    };
    settle();

    // A switch is refused while a change is open (the knob's return to the host's value
    // after the drag is one, which a loaded machine may run just then): a click the
    // window took in that moment is clicked again, up to three times; a switch that
    // never reaches the host still fails. (Clicking A twice is one switch.)
    bool switched = false;
    for (int attempt = 0; attempt < 3 && ! switched; ++attempt)
    {
        heard.clear();
        shown();
        clickAt (atoms.display, at (compareRow::slotA), Button1);
        switched = hears ("Width: b v e", "1.8", 5000);
    }
    EXPECT_TRUE (switched) << heard.summary() << " " << width->getCurrentValueAsText();
    settle();

    heard.clear();
    shown();
    pressKeys (atoms.display, { XK_Control_L, XK_z });
    EXPECT_TRUE (hears ("Width: b v e", dragged)) << heard.summary() << " " << width->getCurrentValueAsText();
    instance->releaseResources();
}
