#include "Render.h"
#include "ui/EditorPictures.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float editorStart = 1.25f * pi, editorEnd = 2.75f * pi; // the editor's knob sweep

// A strip of square frames, frame k filled with red 2k (green 40, blue 200), so the
// body's centre pixel names the frame that was drawn.
juce::Image codedStrip (int side, int frames)
{
    juce::Image strip (juce::Image::ARGB, side, side * frames, true, juce::SoftwareImageType());
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour (juce::Colour ((juce::uint8) (2 * k), 40, 200));
        g.fillRect (0, k * side, side, side);
    }
    return strip;
}

struct KnobFixture : ::testing::Test
{
    VTX::LookAndFeel look;
    juce::Slider slider;

    juce::Image knob (int w, int h, float pos, float start = editorStart, float end = editorEnd,
                      juce::Colour background = juce::Colours::black)
    {
        return render::drawn (w, h, [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, w, h, pos, start, end, slider); },
                              background);
    }
};
} // namespace

TEST (Font, makeFontGivesTheRequestedHeightStyleAndKerning)
{
    struct Case { float height; bool bold; float kerning; };
    for (const auto c : { Case { 9.5f, true, 0.05f }, Case { 12.0f, true, 0.12f }, Case { 14.0f, false, 0.0f } })
    {
        const auto f = VTX::makeFont (c.height, c.bold, c.kerning);
        EXPECT_FLOAT_EQ (f.getHeight(), c.height);
        EXPECT_EQ (f.isBold(), c.bold);
        EXPECT_FALSE (f.isItalic());
        EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), c.kerning);
        EXPECT_EQ (f.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

TEST_F (KnobFixture, geometryOfA100PixelKnob)
{
    const auto k = VTX::LookAndFeel::knobGeometry (0, 0, 100, 100);
    EXPECT_FLOAT_EQ (k.side, 92.0f);
    EXPECT_NEAR (k.body.getX(), 10.44f, 1e-4f);
    EXPECT_NEAR (k.body.getY(), 10.44f, 1e-4f);
    EXPECT_NEAR (k.body.getWidth(), 79.12f, 1e-4f);
    EXPECT_FLOAT_EQ (k.ringRadius, 45.0f);
    EXPECT_NEAR (k.shadow.getWidth(), 88.32f, 1e-4f);
    EXPECT_NEAR (k.shadow.getCentreX(), 50.0f, 1e-4f);
    EXPECT_NEAR (k.shadow.getCentreY(), 53.0f, 1e-4f);

    // The frame lands in the whole-pixel square (10, 10, 79, 79): its edge pixels are
    // frame colour, the ones just outside are not.
    look.knobStrip = codedStrip (150, 4);
    const auto image = knob (100, 100, 0.0f);
    const juce::Colour frame0 (0, 40, 200);
    EXPECT_EQ (image.getPixelAt (10, 50), frame0);
    EXPECT_EQ (image.getPixelAt (88, 50), frame0);
    EXPECT_EQ (image.getPixelAt (50, 10), frame0);
    EXPECT_EQ (image.getPixelAt (50, 88), frame0);
    EXPECT_NE (image.getPixelAt (50, 89).getBlue(), 200);
    EXPECT_NE (image.getPixelAt (9, 50).getBlue(), 200);
}

TEST_F (KnobFixture, frameFollowsThePositionWithTheStripGeometry)
{
    look.knobStrip = codedStrip (150, 128); // 150 x 19200, the embedded strip's geometry
    ASSERT_EQ (look.knobStrip.count(), 128);

    struct Case { float pos; int frame; };
    for (const auto c : { Case { 0.0f, 0 }, Case { 1.0f, 127 }, Case { 0.5f, 64 }, Case { 0.003f, 0 }, Case { 0.004f, 1 } })
    {
        EXPECT_EQ (VTX::LookAndFeel::knobFrameIndex (look.knobStrip, c.pos), c.frame) << c.pos;
        const auto centre = knob (100, 100, c.pos).getPixelAt (50, 50);
        EXPECT_EQ (centre, juce::Colour ((juce::uint8) (2 * c.frame), 40, 200)) << c.pos;
    }
}

TEST_F (KnobFixture, theEditorsFramesShowTheFrameForEachPosition)
{
    // The frames as the editor hands them to its look: made one by one.
    look.knobStrip = VTX::EditorPictures::knobStrip();
    ASSERT_EQ (look.knobStrip.count(), 128);
    ASSERT_EQ (look.knobStrip.side(), 150);

    // A look holding only one frame draws that frame whatever the position, so the
    // knob must match it pixel for pixel, ring included, and not its neighbour.
    VTX::LookAndFeel single;
    const auto withFrame = [&] (int frame, float pos) {
        single.knobStrip = look.knobStrip.frame (frame);
        return render::drawn (100, 100, [&] (juce::Graphics& g) {
            single.drawRotarySlider (g, 0, 0, 100, 100, pos, editorStart, editorEnd, slider); });
    };

    struct Case { float pos; int frame; };
    for (const auto c : { Case { 0.0f, 0 }, Case { 1.0f, 127 }, Case { 0.5f, 64 }, Case { 0.003f, 0 }, Case { 0.004f, 1 } })
    {
        const auto image = knob (100, 100, c.pos);
        EXPECT_TRUE (render::same (image, withFrame (c.frame, c.pos))) << c.pos;
        const int neighbour = c.frame == 127 ? 126 : c.frame + 1;
        EXPECT_FALSE (render::same (image, withFrame (neighbour, c.pos))) << c.pos;
    }
    render::snapshot (knob (140, 114, 0.65f, editorStart, editorEnd, VTX::Col::panel), "knob_strip_140x114");
    single.knobStrip = {};
    look.knobStrip = {};
    VTX::EditorPictures::release();
}

// Frames made on request: the look asks for the one frame of the position, nothing else.
TEST_F (KnobFixture, framesFromASourceAreAskedForOneAtATime)
{
    std::vector<int> asked;
    const auto strip = codedStrip (150, 128);
    look.knobStrip = VTX::KnobFrames (128, 150, [&] (int index) {
        asked.push_back (index);
        return strip.getClippedImage ({ 0, 150 * index, 150, 150 });
    });
    for (const auto pos : { 0.0f, 0.5f, 1.0f })
    {
        asked.clear();
        const auto image = knob (100, 100, pos);
        ASSERT_EQ (asked.size(), 1u) << pos;
        EXPECT_EQ (asked[0], VTX::LookAndFeel::knobFrameIndex (look.knobStrip, pos));
        // Drawn as the strip itself draws it.
        VTX::LookAndFeel whole;
        whole.knobStrip = strip;
        EXPECT_TRUE (render::same (image, render::drawn (100, 100, [&] (juce::Graphics& g) {
            whole.drawRotarySlider (g, 0, 0, 100, 100, pos, editorStart, editorEnd, slider); }))) << pos;
    }

    // A source that cannot make its frame: the ring still shows the position.
    look.knobStrip = VTX::KnobFrames (128, 150, [] (int) { return juce::Image(); });
    const auto image = knob (100, 100, 1.0f);
    EXPECT_TRUE (render::goldish (image.getPixelAt (95, 50)));
    EXPECT_EQ (image.getPixelAt (50, 50).getBlue(), 0);
}

TEST (KnobFrames, otherStripShapes)
{
    struct Case { int w, h; float pos; int frame; };
    for (const auto c : { Case { 150, 100, 1.0f, 0 },   // shorter than one frame: one frame
                          Case { 150, 150, 0.7f, 0 },   // a single frame
                          Case { 40, 120, 1.0f, 2 },    // three frames
                          Case { 40, 120, 0.74f, 1 },   // 1.48 + 0.5 truncates to 1
                          Case { 40, 120, 0.75f, 2 },
                          Case { 40, 130, 1.0f, 2 },    // a partial frame at the end is not used
                          Case { 40, 120, -0.2f, 0 },   // positions outside 0..1 stay on the strip
                          Case { 40, 120, 1.5f, 2 } })
    {
        const juce::Image strip (juce::Image::ARGB, c.w, c.h, true);
        EXPECT_EQ (VTX::LookAndFeel::knobFrameIndex (strip, c.pos), c.frame) << c.w << "x" << c.h << " at " << c.pos;
    }
}

TEST_F (KnobFixture, theStripRingKeepsItsOwnSweepWhateverTheSliderAngles)
{
    // Ring pixels on the circle of radius 45 around (50, 50): 3 o'clock and 9 o'clock.
    const juce::Point<int> threeOClock (95, 50), nineOClock (5, 50);
    look.knobStrip = codedStrip (150, 128);

    struct Case { float pos; float start, end; bool three, nine; };
    for (const auto c : { Case { 1.0f, editorStart, editorEnd, true, true },
                          Case { 0.5f, editorStart, editorEnd, false, true },  // ends at twelve o'clock
                          Case { 0.0f, editorStart, editorEnd, false, false },
                          Case { 1.0f, 0.0f, pi, true, true } })               // slider angles ignored
    {
        const auto image = knob (100, 100, c.pos, c.start, c.end);
        EXPECT_EQ (render::goldish (image.getPixelAt (threeOClock.x, threeOClock.y)), c.three) << c.pos;
        EXPECT_EQ (render::goldish (image.getPixelAt (nineOClock.x, nineOClock.y)), c.nine) << c.pos;
    }
}

TEST_F (KnobFixture, withoutAStripOnlyShadowAndRingsFollowingTheSliderAngles)
{
    struct Case { float pos; float start, end; bool three, nine; };
    for (const auto c : { Case { 1.0f, editorStart, editorEnd, true, true },
                          Case { 1.0f, 0.0f, pi, true, false },     // twelve to six o'clock, clockwise
                          Case { 1.0f, pi, 2.0f * pi, false, true },
                          Case { 0.0f, editorStart, editorEnd, false, false } })
    {
        const auto image = knob (100, 100, c.pos, c.start, c.end);
        EXPECT_EQ (render::goldish (image.getPixelAt (95, 50)), c.three);
        EXPECT_EQ (render::goldish (image.getPixelAt (5, 50)), c.nine);
        // No body: the centre shows the shadow over the background, nothing else.
        const auto centre = image.getPixelAt (50, 50);
        EXPECT_EQ (centre.getRed(), 0);
        EXPECT_EQ (centre.getBlue(), 0);
    }
    render::snapshot (knob (140, 114, 0.65f, editorStart, editorEnd, VTX::Col::panel), "knob_fallback_140x114");
}

TEST_F (KnobFixture, tinyKnobsDrawNoRing)
{
    look.knobStrip = codedStrip (150, 128);
    const auto grey = juce::Colour (0xff606060);
    struct Case { int w, h; bool anythingVisible; };
    for (const auto c : { Case { 10, 10, true },   // s = 2: a shadow and a 1.72 px body, no ring
                          Case { 10, 40, true },
                          Case { 8, 40, false },   // s = 0: nothing at all
                          Case { 40, 8, false },
                          Case { 0, 0, false } })
    {
        const int w = juce::jmax (c.w, 1), h = juce::jmax (c.h, 1);
        const auto image = render::drawn (w, h, [&] (juce::Graphics& g) {
            look.drawRotarySlider (g, 0, 0, c.w, c.h, 1.0f, editorStart, editorEnd, slider); }, grey);
        EXPECT_EQ (render::count (image, image.getBounds(), render::goldish), 0) << c.w << "x" << c.h;
        const int changed = render::count (image, image.getBounds(), [&] (juce::Colour p) { return p != grey; });
        EXPECT_EQ (changed > 0, c.anythingVisible) << c.w << "x" << c.h;
    }
}

TEST (TextButtonLook, statesAndTextColours)
{
    VTX::LookAndFeel look;
    juce::TextButton button ("DELTA");
    button.setLookAndFeel (&look);
    button.setSize (118, 40);

    // Inside the face, clear of the text, and on the top edge of the outline.
    const juce::Rectangle<int> textArea (30, 12, 58, 16);
    struct Case { const char* name; bool on; juce::Button::ButtonState state; juce::Colour face; juce::Colour outline; bool darkText; };
    const auto blend = [] (juce::Colour c, float a) { return juce::Colours::black.overlaidWith (c.withAlpha (a)); };
    for (const auto& c : { Case { "off", false, juce::Button::buttonNormal, VTX::Col::bg, blend (VTX::Col::metalDark, 0.6f), false },
                           Case { "hovered", false, juce::Button::buttonOver, blend (VTX::Col::gold, 0.22f), VTX::Col::gold, false },
                           Case { "pressed", false, juce::Button::buttonDown, juce::Colour(), VTX::Col::gold, true },
                           Case { "on", true, juce::Button::buttonNormal, juce::Colour(), VTX::Col::gold, true },
                           Case { "on and hovered", true, juce::Button::buttonOver, juce::Colour(), VTX::Col::gold, true } })
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setState (c.state);
        const auto image = render::component (button);
        render::snapshot (image, juce::String ("button_") + juce::String (c.name).replace (" ", "_"));

        const auto face = image.getPixelAt (6, 20);
        if (c.face.isTransparent()) // the gold gradient, goldBright at the top to gold at the bottom
        {
            EXPECT_TRUE (render::goldish (face)) << c.name;
            EXPECT_GT (image.getPixelAt (6, 3).getGreen(), image.getPixelAt (6, 36).getGreen()) << c.name;
        }
        else
        {
            EXPECT_NEAR (face.getRed(), c.face.getRed(), 1) << c.name;
            EXPECT_NEAR (face.getGreen(), c.face.getGreen(), 1) << c.name;
            EXPECT_NEAR (face.getBlue(), c.face.getBlue(), 1) << c.name;
        }

        const auto edge = image.getPixelAt (59, 0);
        EXPECT_NEAR (edge.getRed(), c.outline.getRed(), 2) << c.name;
        EXPECT_NEAR (edge.getGreen(), c.outline.getGreen(), 2) << c.name;
        EXPECT_NEAR (edge.getBlue(), c.outline.getBlue(), 2) << c.name;

        const int dark = render::count (image, textArea, [] (juce::Colour p) { return p.getRed() < 90; });
        const int light = render::count (image, textArea, [] (juce::Colour p) { return p.getBlue() > 150; });
        if (c.darkText)
        {
            EXPECT_GT (dark, 20) << c.name;
            EXPECT_EQ (light, 0) << c.name;
        }
        else
        {
            EXPECT_GT (light, 20) << c.name;
        }
    }
    button.setLookAndFeel (nullptr);
}

TEST (ComboBoxLook, outlineArrowAndText)
{
    VTX::LookAndFeel look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setSize (118, 30);
    box.addItem ("24 dB/oct", 2);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setVisible (true);

    const auto image = render::component (box);
    render::snapshot (image, "combo_unfocused");
    const auto outline = VTX::Col::bg.overlaidWith (VTX::Col::metalDark.withAlpha (0.6f));
    EXPECT_NEAR (image.getPixelAt (59, 0).getRed(), outline.getRed(), 2);
    EXPECT_NEAR (image.getPixelAt (59, 0).getBlue(), outline.getBlue(), 2);
    EXPECT_EQ (image.getPixelAt (10, 2), VTX::Col::bg);

    // The arrow: 8 px wide at y = 13, its tip at y = 18, 16 px from the right edge.
    EXPECT_TRUE (render::goldish (image.getPixelAt (102, 14)));
    EXPECT_TRUE (render::goldish (image.getPixelAt (99, 13)));
    EXPECT_FALSE (render::goldish (image.getPixelAt (102, 19)));
    EXPECT_FALSE (render::goldish (image.getPixelAt (96, 14)));

    // The selected item's text, in the text colour, left of the arrow.
    EXPECT_GT (render::count (image, { 4, 6, 90, 18 }, [] (juce::Colour p) { return p.getBlue() > 150; }), 20);
    EXPECT_EQ (look.getComboBoxFont (box).getHeight(), 14.0f);
    box.setLookAndFeel (nullptr);
}

TEST (LinearBarLook, fillHaloAndOtherStyles)
{
    VTX::LookAndFeel look;
    juce::Slider slider (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    struct Case { bool current; float pos; bool filledAt70, haloAt48; };
    for (const auto c : { Case { false, 50.0f, true, false }, Case { true, 50.0f, true, true },
                          Case { false, 99.0f, false, false } }) // fill of 1 px or less: background only
    {
        slider.getProperties().set ("current", c.current);
        const auto image = render::drawn (20, 100, [&] (juce::Graphics& g) {
            look.drawLinearSlider (g, 0, 0, 20, 100, c.pos, 0.0f, 0.0f, juce::Slider::LinearBarVertical, slider); });
        EXPECT_EQ (render::goldish (image.getPixelAt (10, 70)), c.filledAt70) << c.pos;
        EXPECT_EQ (render::goldish (image.getPixelAt (10, 48)), c.haloAt48) << c.current;
        EXPECT_EQ (image.getPixelAt (10, 30), VTX::Col::bg);
    }

    // Other styles are the base's drawing, with their thumb positions kept: a two-value
    // slider shows its thumbs where its values are, not both at the left edge.
    juce::Slider range (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    const auto thumb = range.findColour (juce::Slider::thumbColourId);
    const auto image = render::drawn (200, 30, [&] (juce::Graphics& g) {
        look.drawLinearSlider (g, 0, 0, 200, 30, 100.0f, 60.0f, 140.0f, juce::Slider::TwoValueHorizontal, range); });
    const auto isThumb = [&] (juce::Colour p) { return p == thumb; };
    EXPECT_GT (render::count (image, { 50, 0, 20, 30 }, isThumb), 0);
    EXPECT_GT (render::count (image, { 130, 0, 20, 30 }, isThumb), 0);
    EXPECT_EQ (render::count (image, { 0, 0, 20, 30 }, isThumb), 0);
}
