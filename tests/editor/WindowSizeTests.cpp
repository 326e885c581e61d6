// The window at every size: the design scaled, never laid out again; host-imposed
// sizes letterboxed; the size menu and the remembered size; the pictures each size needs.
#include "EditorFixture.h"
#include "formats/EmbeddedEditor.h"
#include "state/WindowSettings.h"
#include "ui/EditorPictures.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"
#include "ui/WindowSizeMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace VTX;
using namespace VTX::test;

using juce::Rectangle;

namespace
{
// Every component on the canvas, nested ones too, by a path of IDs or types, with its
// bounds in design pixels (the canvas's own coordinates).
std::map<juce::String, Rectangle<int>> designLayout (juce::Component& canvas)
{
    std::map<juce::String, Rectangle<int>> layout;
    std::function<void (juce::Component&, const juce::String&)> visit = [&] (juce::Component& parent, const juce::String& path) {
        int index = 0;
        for (auto* c : parent.getChildren())
        {
            const auto name = path + "/" + (c->getComponentID().isNotEmpty() ? c->getComponentID() : juce::String (index));
            layout[name] = canvas.getLocalArea (c, c->getLocalBounds());
            visit (*c, name);
            ++index;
        }
    };
    visit (canvas, {});
    return layout;
}

// Where a component lies in the window, unrounded.
Rectangle<float> inWindow (juce::Component& window, juce::Component& c)
{
    return window.getLocalArea (&c, c.getLocalBounds().toFloat());
}

struct MenuRow
{
    juce::String text;
    bool ticked, header;
};

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        rows.push_back ({ it.getItem().text, it.getItem().isTicked, it.getItem().isSectionHeader });
    return rows;
}

// Picks an item the way the menu does when it is clicked: its own action.
void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
        {
            ASSERT_NE (it.getItem().action, nullptr) << text;
            it.getItem().action();
            return;
        }
    FAIL() << "no item " << text;
}

// Sum of squared Laplacians of the luminance: how much detail at the finest scale a
// patch holds; an enlarged picture has little.
double highFrequencyEnergy (const juce::Image& image, Rectangle<int> patch)
{
    const auto lum = [&] (int x, int y) {
        const auto c = image.getPixelAt (x, y);
        return 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue();
    };
    double energy = 0.0;
    for (int y = patch.getY() + 1; y < patch.getBottom() - 1; ++y)
        for (int x = patch.getX() + 1; x < patch.getRight() - 1; ++x)
        {
            const double l = 4.0 * lum (x, y) - lum (x - 1, y) - lum (x + 1, y) - lum (x, y - 1) - lum (x, y + 1);
            energy += l * l;
        }
    return energy;
}

juce::Image enlargedTwice (const juce::Image& image, Rectangle<int> patch)
{
    juce::Image out (juce::Image::RGB, patch.getWidth() * 2, patch.getHeight() * 2, true, juce::SoftwareImageType());
    juce::Graphics g (out);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image.getClippedImage (patch), out.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    return out;
}

VTX::LookAndFeel& lookOf (WidenerEditor& editor)
{
    return dynamic_cast<VTX::LookAndFeel&> (editor.getLookAndFeel());
}
} // namespace

// A processor whose windows the tests open themselves, after arranging the size file.
class WindowSizeFixture : public ProcessorFixture
{
protected:
    std::unique_ptr<WidenerEditor> openWindow() { return std::make_unique<WidenerEditor> (*processor); }

    static juce::File settingsFile() { return WindowSettings::defaultFile(); }

    static void remember (float scale) { ASSERT_TRUE (WindowSettings().writeScale (scale)); }
};

TEST_F (WindowSizeFixture, OpensAtTheRememberedSizeWithEveryComponentScaledByIt)
{
    auto reference = openWindow();
    const auto designed = designLayout (findById (*reference, "canvas"));
    ASSERT_GT (designed.size(), 25u);
    reference.reset();

    struct Case { float scale; Rectangle<int> window; };
    const Case cases[] = { { 1.0f, { 820, 570 } }, { 1.5f, { 1230, 855 } }, { 2.0f, { 1640, 1140 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        remember (c.scale);
        auto editor = openWindow();
        EXPECT_EQ (editor->getLocalBounds(), c.window);

        auto& canvas = findById (*editor, "canvas");
        EXPECT_EQ (canvas.getBounds(), Rectangle<int> (0, 0, 820, 570));
        EXPECT_EQ (designLayout (canvas), designed); // laid out as at 100 %, never again

        for (const auto& [path, bounds] : designed)
        {
            auto* component = findDescendant (canvas, path.fromLastOccurrenceOf ("/", false, false));
            if (component == nullptr || component->getComponentID().isEmpty())
                continue; // nested parts without an ID are covered by their parent's table row
            const auto actual = inWindow (*editor, *component);
            const auto expected = bounds.toFloat() * c.scale;
            EXPECT_NEAR (actual.getX(), expected.getX(), 1e-3f) << path;
            EXPECT_NEAR (actual.getY(), expected.getY(), 1e-3f) << path;
            EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-3f) << path;
            EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-3f) << path;
        }
    }
}

// A tiling window manager or a host frame sets a size of its own: the design is
// scaled uniformly to fit, centred on the background colour, and keeps its layout.
TEST_F (WindowSizeFixture, HostImposedSizesAreLetterboxedNeverLaidOutAgain)
{
    auto editor = openWindow();
    auto& canvas = findById (*editor, "canvas");
    const auto designed = designLayout (canvas);

    // What a plain setSize (VST3's onSize) and setBoundsConstrained (JUCE's LV2 UI
    // wrapper) leave of a host's size: both edges at once are kept within 100 % to 200 %.
    struct Case { Rectangle<int> imposed, constrained; };
    const Case cases[] = {
        { { 1280, 870 }, { 1280, 870 } },   // i3 tiling the LV2 host's window
        { { 1000, 900 }, { 1000, 900 } },   // taller than the design
        { { 1700, 900 }, { 1640, 900 } },   // wider than 200 %
        { { 600, 400 }, { 820, 570 } },     // smaller than 100 %
    };
    for (bool constrained : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE ((constrained ? "setBoundsConstrained " : "setSize ") + c.imposed.toString());
            editor->setSize (820, 570);
            if (constrained)
                editor->setBoundsConstrained (c.imposed);
            else
                editor->setSize (c.imposed.getWidth(), c.imposed.getHeight());

            const auto window = editor->getLocalBounds();
            EXPECT_EQ (window, constrained ? c.constrained : c.imposed);
            EXPECT_EQ (designLayout (canvas), designed);

            const auto t = canvas.getTransform();
            EXPECT_FLOAT_EQ (t.mat00, t.mat11);
            EXPECT_EQ (t.mat01, 0.0f);
            EXPECT_EQ (t.mat10, 0.0f);

            // Fits: inside the window, touching two opposite edges, centred.
            const auto shown = inWindow (*editor, canvas);
            const float left = shown.getX(), right = (float) window.getWidth() - shown.getRight();
            const float top = shown.getY(), bottom = (float) window.getHeight() - shown.getBottom();
            for (float band : { left, right, top, bottom })
                EXPECT_GE (band, -1e-3f);
            EXPECT_TRUE (left + right < 1e-3f || top + bottom < 1.001f) << shown.toString();
            EXPECT_LE (std::abs (left - right), 1.0f);
            EXPECT_LE (std::abs (top - bottom), 1.0f);
        }

    // The bands beside the design are the background colour.
    editor->setSize (1280, 870);
    const auto image = renderWindow (*editor);
    const int band = juce::roundToInt (inWindow (*editor, canvas).getX());
    ASSERT_GE (band, 10);
    for (int y : { 0, 435, 869 })
        EXPECT_EQ (image.getPixelAt (band / 2, y), Col::bg.withAlpha (1.0f)) << y;
}

// The LV2 and CLAP editions' window in a host's: the host's size as it comes, edge by
// edge (GTK's layout passes in suil's wrapper set the width, then the height, of i3's
// 1276 x 959 tile of jalv's plug-in area), is the editor's, which shows the whole design
// letterboxed and centred; past 200 % the editor stays at 200 % in the middle, at the
// host's display scale too.
TEST_F (WindowSizeFixture, TheEmbeddedWindowTakesTheHostsSizeEdgeByEdge)
{
    struct Case { const char* what; float hostScale; std::vector<Rectangle<int>> sizes; Rectangle<int> editorArea; };
    const Case cases[] = {
        { "width, then height", 1.0f, { { 1276, 570 }, { 1276, 959 } }, { 0, 0, 1276, 959 } },
        { "height, then width", 1.0f, { { 820, 959 }, { 1276, 959 } }, { 0, 0, 1276, 959 } },
        { "taller, then wider", 1.0f, { { 1276, 887 }, { 1276, 959 }, { 1500, 959 } }, { 0, 0, 1500, 959 } },
        { "past 200 %", 1.0f, { { 2000, 570 }, { 2000, 1300 } }, { 180, 80, 1640, 1140 } },
        { "past 200 % at scale 2", 2.0f, { { 4000, 1140 }, { 4000, 2600 } }, { 360, 160, 3280, 2280 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EmbeddedEditor embedded (*processor, nullptr);
        ASSERT_TRUE (embedded.setHostScale (c.hostScale));
        auto* editor = embedded.editor();
        ASSERT_NE (editor, nullptr);
        auto& holder = *editor->getParentComponent();
        auto& canvas = findById (*editor, "canvas");
        for (const auto& size : c.sizes)
            embedded.setSizeFromHost (size.getWidth(), size.getHeight());

        const auto window = holder.getLocalBounds();
        EXPECT_EQ (window.toString(), c.sizes.back().toString());
        EXPECT_EQ (holder.getLocalArea (editor, editor->getLocalBounds()).toString(), c.editorArea.toString());

        // The whole design, inside the editor, touching two opposite edges, centred.
        const auto shown = holder.getLocalArea (&canvas, canvas.getLocalBounds().toFloat());
        const auto area = c.editorArea.toFloat();
        const float left = shown.getX() - area.getX(), right = area.getRight() - shown.getRight();
        const float top = shown.getY() - area.getY(), bottom = area.getBottom() - shown.getBottom();
        for (float band : { left, right, top, bottom })
            EXPECT_GE (band, -1e-3f) << shown.toString();
        EXPECT_TRUE (left + right < 1e-3f || top + bottom < 1.001f) << shown.toString();
        EXPECT_LE (std::abs (left - right), 1.0f) << shown.toString();
        EXPECT_LE (std::abs (top - bottom), 1.0f) << shown.toString();
    }
}

// A drag of one edge (a host or window manager resizing by hand) keeps the aspect
// ratio, between 100 % and 200 %.
TEST_F (WindowSizeFixture, DraggingOneEdgeKeepsTheAspectRatio)
{
    auto editor = openWindow();
    struct Case { Rectangle<int> dragged, kept; };
    const Case cases[] = {
        { { 0, 0, 1000, 570 }, { 0, 0, 1000, 695 } },   // right edge
        { { 0, 0, 820, 700 }, { 0, 0, 1007, 700 } },    // bottom edge
        { { 0, 0, 3000, 570 }, { 0, 0, 1640, 1140 } },  // past 200 %
        { { 0, 0, 500, 570 }, { 0, 0, 820, 570 } },     // below 100 %
    };
    for (const auto& c : cases)
    {
        editor->setBounds (0, 0, 820, 570);
        editor->setBoundsConstrained (c.dragged);
        EXPECT_EQ (editor->getBounds(), c.kept) << c.dragged.toString();
    }

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 820.0 / 570.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 820);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1140);
}

TEST_F (WindowSizeFixture, MenuListsTheSizesAndChoosingOneResizesAndIsRemembered)
{
    auto editor = openWindow();
    const auto rows = rowsOf (editor->windowSizeMenu());
    ASSERT_EQ (rows.size(), 6u);
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[0].text, "Window size");
    const char* sizes[] = { "100 %", "125 %", "150 %", "175 %", "200 %" };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (rows[i + 1].text, sizes[i]);
        EXPECT_EQ (rows[i + 1].ticked, i == 0) << sizes[i];
    }

    choose (editor->windowSizeMenu(), "150 %");
    EXPECT_EQ (editor->getLocalBounds(), Rectangle<int> (1230, 855));
    EXPECT_FLOAT_EQ (WindowSettings().readScale(), 1.5f);
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("<WINDOW scale=\"1.50\"/>"));

    // Every new window opens at it, with its item ticked.
    editor.reset();
    editor = openWindow();
    EXPECT_EQ (editor->getLocalBounds(), Rectangle<int> (1230, 855));
    for (const auto& row : rowsOf (editor->windowSizeMenu()))
        EXPECT_EQ (row.ticked, row.text == "150 %") << row.text;

    // A size the host set by hand is none of the offered ones: nothing ticked.
    editor->setSize (1000, 700);
    for (const auto& row : rowsOf (editor->windowSizeMenu()))
        EXPECT_FALSE (row.ticked) << row.text;
}

// The menu belongs to the background: captions and the scope let a click through,
// the controls keep theirs.
TEST_F (WindowSizeFixture, RightClicksReachTheWindowOnlyOffTheControls)
{
    remember (1.5f);
    auto editor = openWindow();
    editor->setVisible (true); // hit-testing finds visible components only
    auto& canvas = findById (*editor, "canvas");
    const auto centreOf = [&] (const char* id) {
        auto& c = findById (canvas, id);
        return canvas.getLocalArea (&c, c.getLocalBounds()).getCentre();
    };

    struct Case { const char* what; juce::Point<int> design; const char* owner; };
    const Case cases[] = {
        { "margin",        { 10, 300 },                  nullptr },
        { "header",        { 580, 30 },                  nullptr },
        { "gap between A and B", { 333, 30 },            nullptr },
        { "WIDTH caption", centreOf ("widthLabel"),      nullptr },
        { "scope",         centreOf ("scopeView"),       nullptr },
        { "gap in the preset bar", { 61, 100 },         nullptr },
        { "graph",         centreOf ("freqGraph"),       "freqGraph" },
        { "WIDTH knob",    centreOf ("widthKnob"),       "widthKnob" },
        { "slope box",     centreOf ("slopeBox"),        "slopeBox" },
        { "preset box",    centreOf ("presetBox"),       "presetBox" },
        { "bypass logo",   centreOf ("bypassButton"),    "bypassButton" },
        { "B",             centreOf ("slotBButton"),     "slotBButton" },
        { "undo",          centreOf ("undoButton"),      "undoButton" },
    };
    for (const auto& c : cases)
    {
        const auto windowPoint = (c.design.toFloat() * 1.5f).roundToInt();
        auto* hit = editor->getComponentAt (windowPoint);
        if (c.owner == nullptr)
            EXPECT_EQ (hit, editor.get()) << c.what << " hits " << (hit ? hit->getComponentID() : "nothing");
        else
        {
            auto& owner = findById (canvas, c.owner);
            EXPECT_TRUE (hit == &owner || owner.isParentOf (hit)) << c.what;
        }
    }
}

// Reading never writes: a file that says no offered size opens at 100 % and stays as
// it is until a size is chosen.
TEST_F (WindowSizeFixture, AnUnusableSettingsFileOpensAt100AndIsKeptUntilASizeIsChosen)
{
    struct Case { const char* what; std::function<void (const juce::File&)> make; };
    const Case cases[] = {
        { "corrupt",      [] (const juce::File& f) { f.replaceWithText ("<WINDOW scale=\"1.5"); } },
        { "empty",        [] (const juce::File& f) { f.replaceWithText (""); } },
        { "not offered",  [] (const juce::File& f) { f.replaceWithText ("<WINDOW scale=\"3.00\"/>"); } },
        { "a folder",     [] (const juce::File& f) { f.createDirectory(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = settingsFile();
        file.deleteRecursively();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        c.make (file);
        const auto before = file.existsAsFile() ? file.loadFileAsString() : juce::String ("<folder>");

        auto editor = openWindow();
        EXPECT_EQ (editor->getLocalBounds(), Rectangle<int> (820, 570));
        editor.reset();
        EXPECT_EQ (file.existsAsFile() ? file.loadFileAsString() : juce::String ("<folder>"), before);

        // Choosing a size replaces a file; a folder of that name stays, and the window
        // still takes the size.
        editor = openWindow();
        choose (editor->windowSizeMenu(), "125 %");
        EXPECT_EQ (editor->getLocalBounds(), Rectangle<int> (1025, 713));
        EXPECT_FLOAT_EQ (WindowSettings().readScale(), file.isDirectory() ? 1.0f : 1.25f);
    }
}

// The 2x pictures are drawn whenever one design pixel covers more than 1.25 screen
// pixels, whether the size or the host's display scale makes it so; shared by every
// window and made only when a window needs them.
TEST_F (WindowSizeFixture, PicturesFollowSizeTimesHostScale)
{
    EditorPictures::release();
    for (const float size : { 1.0f, 2.0f })
    {
        remember (size);
        auto editor = openWindow();
        (void) renderWindow (*editor);
        const auto other = size > 1.25f ? EditorPictures::Resolution::x1 : EditorPictures::Resolution::x2;
        for (auto picture : { EditorPictures::Picture::panelMetal, EditorPictures::Picture::knobStrip })
            EXPECT_FALSE (EditorPictures::isHeld (picture, other)) << size;
        const int made = EditorPictures::makeCount();
        auto second = openWindow();
        (void) renderWindow (*second);
        EXPECT_EQ (EditorPictures::makeCount(), made) << size; // shared, not made again
        editor.reset();
        second.reset();
        EditorPictures::release();
    }

    struct Case { float size, hostScale; int stripWidth, logoWidth; };
    const Case cases[] = {
        { 1.0f, 1.0f, 150, 320 },  { 1.25f, 1.0f, 150, 320 }, { 1.5f, 1.0f, 300, 640 },
        { 2.0f, 1.0f, 300, 640 },  { 1.0f, 2.0f, 300, 640 },  { 1.25f, 1.25f, 300, 640 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size) + " x " + juce::String (c.hostScale));
        remember (c.size);
        auto editor = openWindow();
        editor->setScaleFactor (c.hostScale);
        EXPECT_EQ (lookOf (*editor).knobStrip.side(), c.stripWidth);
        EXPECT_EQ (findById<LogoBypassButton> (*editor, "bypassButton").logo.getWidth(), c.logoWidth);

        // The host's scale does not change the window's own size.
        EXPECT_EQ (editor->getLocalBounds(), Rectangle<int> ((int) std::ceil (820 * c.size), (int) std::ceil (570 * c.size)));

        editor->setScaleFactor (1.0f); // back on a plain display
        EXPECT_EQ (lookOf (*editor).knobStrip.side(), c.size > 1.25f ? 300 : 150);
    }
}

// What a host asks as its display scale is kept between 1 and 4, and refused when it is
// no number, zero or negative; with the size menu's choice the window never draws the
// design at more than 4 screen pixels per design pixel.
TEST_F (WindowSizeFixture, HostScalesAreKeptWithinWhatTheWindowSupports)
{
    struct Case { float size, hostScale, expectedHostScale; int expectedWidth; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 1.0f, 0.0f, 1.0f, 820 },   { 1.0f, nan, 1.0f, 820 },    { 1.0f, -2.0f, 1.0f, 820 },
        { 1.0f, 0.25f, 1.0f, 820 },  { 1.0f, 4.0f, 4.0f, 820 },   { 1.0f, 64.0f, 4.0f, 820 },
        { 1.0f, 1.0e9f, 4.0f, 820 }, { 2.0f, 2.0f, 2.0f, 1640 },  { 2.0f, 4.0f, 4.0f, 820 },
        { 2.0f, 3.0f, 3.0f, 1094 },  { 1.5f, 64.0f, 4.0f, 820 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size) + " x " + juce::String (c.hostScale));
        remember (c.size);
        auto editor = openWindow();
        editor->setScaleFactor (c.hostScale);
        EXPECT_FLOAT_EQ (editor->getTransform().mat00, c.expectedHostScale); // a uniform scale, no rotation
        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_LE ((float) editor->getWidth() * c.expectedHostScale, 4.0f * 820.0f + 4.0f);
        // The size menu offers no more than the host scale leaves room for.
        editor->chooseWindowScale (2.0f);
        EXPECT_LE ((float) editor->getWidth() * c.expectedHostScale, 4.0f * 820.0f + 4.0f);
        editor->setScaleFactor (1.0f);
    }
}

namespace
{
// The face of the MONO MAKER knob, the largest, in design pixels: a square around the
// centre of its rotary area (the slider less its 18-pixel text box), well inside the
// filmstrip frame and clear of the value ring.
Rectangle<int> monoKnobFace (WidenerEditor& editor)
{
    auto& canvas = findById (editor, "canvas");
    auto& knob = findById (canvas, "monoKnob");
    auto area = canvas.getLocalArea (&knob, knob.getLocalBounds());
    area.removeFromBottom (18);
    return Rectangle<int> (60, 60).withCentre (area.getCentre());
}

// Pixels across the pointer, which points straight up at the default 120 Hz
// (mid-travel): the bright run in the row a quarter of the face above the centre.
int pointerWidth (const juce::Image& image, Rectangle<int> face)
{
    const int y = face.getCentreY() - face.getHeight() / 4;
    int bright = 0;
    for (int x = face.getX(); x < face.getRight(); ++x)
        bright += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    return bright;
}
} // namespace

// At 200 % the window draws the 2x artwork: the pointer is twice as many pixels wide
// as at 100 %, and the knob's edges are sharper than the 100 % window enlarged twice
// and than the same 200 % window drawn from the 1x strip (whose 150-pixel frames it
// would enlarge to about 200). The window is its reference picture, pixel for pixel
// (the 2x pictures, drawn when the window opens, are those that were once embedded);
// the render goes to the build folder: the 200 % picture of docs/controls.md.
TEST_F (WindowSizeFixture, At200TheKnobsAreDrawnFromTheDoubleResolutionStrip)
{
    auto small = openWindow();
    const auto at100 = renderWindow (*small);
    const auto face = monoKnobFace (*small);
    small.reset();

    remember (2.0f);
    auto large = openWindow();
    const auto at200 = renderWindow (*large);
    ASSERT_EQ (at200.getBounds(), Rectangle<int> (1640, 1140));
    ASSERT_TRUE (writePng (at200, testOutputFolder().getChildFile ("editor-200.png")));
    expectMatchesGolden (at200, "editor-default-200");

    auto& look = lookOf (*large);
    ASSERT_EQ (look.knobStrip.side(), 300);
    look.knobStrip = EditorPictures::knobStrip (EditorPictures::Resolution::x1);
    large->repaint();
    const auto at200From1x = renderWindow (*large);

    const auto face200 = face * 2;
    const int width100 = pointerWidth (at100, face), width200 = pointerWidth (at200, face200);
    EXPECT_GE (width100, 2);
    EXPECT_NEAR (width200, 2 * width100, 1) << width100 << " pixels at 100 %";

    const double sharp = highFrequencyEnergy (at200, face200);
    const double enlarged = highFrequencyEnergy (enlargedTwice (at100, face), face200.withPosition (0, 0));
    const double from1x = highFrequencyEnergy (at200From1x, face200);
    RecordProperty ("sharpOverEnlarged", juce::String (sharp / enlarged, 2).toStdString());
    RecordProperty ("sharpOver1xStrip", juce::String (sharp / from1x, 2).toStdString());
    EXPECT_GT (sharp, 2.0 * enlarged);
    EXPECT_GT (sharp, 1.5 * from1x);
}
