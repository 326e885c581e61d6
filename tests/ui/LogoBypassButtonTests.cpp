/*
 * Checks the bypass button by its name and tooltip, its logo placement and the pixels it paints.
 * The placement test calls logoArea directly with plain numbers, while the painting tests set a
 * size, a logo, a toggle state and a mouse state, then render the button to an image and read
 * colours from it. A flat blue logo stands apart from the gold and red glows, so a pixel's colour
 * tells which layer it came from. Toggle on means bypassed, and states are set without
 * notifications.
 */
#include "Render.h"
#include "ui/LogoBypassButton.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
const juce::Colour logoBlue (0xff2040ff);

// An opaque logo with the short logo's proportions, in a colour nothing else uses.
juce::Image flatLogo (int w = 320, int h = 251)
{
    juce::Image logo (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    // The temporary Graphics ends with this statement, so the fill is finished before the image is
    // returned.
    juce::Graphics (logo).fillAll (logoBlue);
    return logo;
}

// Mostly logo: the resampled edge columns and rows keep a little transparency.
bool isLogo (juce::Colour c)
{
    return c.getBlue() > 150 && c.getRed() < 60;
}

bool redGlow (juce::Colour c)
{
    // The test compares ratios, so a faint glow such as (6, 1, 1) counts, while black, grey and
    // gold do not.
    return c.getRed() > 4 && c.getGreen() * 3 < c.getRed() && c.getBlue() * 3 < c.getRed();
}
} // namespace

TEST (LogoBypassButton, identity)
{
    LogoBypassButton button;
    EXPECT_EQ (button.getName(), "Bypass");
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_EQ (button.getTooltip(), "Bypass: click para activar/desactivar el procesamiento");
    EXPECT_FALSE (button.logo.isValid());
}

TEST (LogoBypassButton, fitsTheLogoKeepingItsAspect)
{
    struct Case { int bw, bh, iw, ih; bool pressed; float x, y, w, h; };
    // The smaller scale wins: in 60x60, 60 / 320 = 0.1875 gives a height of 47.0625, centred at y
    // = 6.4688. Pressing then trims 1 px from each side of the fitted area, and a size that would
    // go negative stays at 0, as in the 1x1 case.
    for (const auto c : { Case { 60, 60, 320, 251, false, 0.0f, 6.4688f, 60.0f, 47.0625f },
                          Case { 60, 60, 320, 251, true, 1.0f, 7.4688f, 58.0f, 45.0625f },
                          Case { 46, 36, 320, 251, false, 0.0518f, 0.0f, 45.8964f, 36.0f }, // the editor's footer button
                          Case { 100, 20, 320, 251, false, 37.2510f, 0.0f, 25.4980f, 20.0f },
                          Case { 1, 1, 320, 251, true, 1.0f, 1.1078f, 0.0f, 0.0f } })
    {
        const auto a = LogoBypassButton::logoArea ({ 0.0f, 0.0f, (float) c.bw, (float) c.bh }, c.iw, c.ih, c.pressed);
        EXPECT_NEAR (a.getX(), c.x, 1e-3f) << c.bw << "x" << c.bh;
        EXPECT_NEAR (a.getY(), c.y, 1e-3f) << c.bw << "x" << c.bh;
        EXPECT_NEAR (a.getWidth(), c.w, 1e-3f) << c.bw << "x" << c.bh;
        EXPECT_NEAR (a.getHeight(), c.h, 1e-3f) << c.bw << "x" << c.bh;
    }
}

TEST (LogoBypassButton, paintsLogoGlowAndBypassStrip)
{
    LogoBypassButton button;
    button.setSize (60, 60);
    button.logo = flatLogo();

    // Logo rows run from 6.47 to 53.53; pressed from 7.47 to 52.53 and columns 1 to 58.
    struct Case { bool bypassed; juce::Button::ButtonState state; bool logoAt7, logoInEdgeColumns; };
    for (const auto c : { Case { false, juce::Button::buttonNormal, true, true },
                          Case { false, juce::Button::buttonDown, false, false } })
    {
        button.setToggleState (c.bypassed, juce::dontSendNotification);
        button.setState (c.state);
        const auto image = render::component (button);
        EXPECT_TRUE (isLogo (image.getPixelAt (30, 30)));
        EXPECT_TRUE (isLogo (image.getPixelAt (30, 8)));
        EXPECT_FALSE (isLogo (image.getPixelAt (30, 5)));
        // Pressed, the logo covers about half of row 7, roughly 135 of 255 blue, which falls short
        // of isLogo's 150.
        EXPECT_EQ (isLogo (image.getPixelAt (30, 7)), c.logoAt7);
        EXPECT_EQ (isLogo (image.getPixelAt (0, 30)), c.logoInEdgeColumns);
        EXPECT_EQ (isLogo (image.getPixelAt (59, 30)), c.logoInEdgeColumns);
        EXPECT_TRUE (isLogo (image.getPixelAt (1, 30)));
        EXPECT_TRUE (isLogo (image.getPixelAt (58, 30)));
        // The gold glow shows around the logo.
        EXPECT_TRUE (render::goldish (image.getPixelAt (30, 4)));
    }

    // Bypassed: a dimmed logo, a red glow, and "BYPASS" in goldBright over a dark band
    // in the bottom 11 px.
    button.setState (juce::Button::buttonNormal);
    button.setToggleState (true, juce::dontSendNotification);
    auto bypassed = render::component (button);
    render::snapshot (bypassed, "bypass_synthetic_bypassed");
    const auto dimmed = bypassed.getPixelAt (30, 30);
    // Opacity 0.35 gives a blue of about 89, so 78 to 101 passes.
    EXPECT_NEAR (dimmed.getBlue(), 0.35f * 255.0f, 12.0f);
    EXPECT_TRUE (redGlow (bypassed.getPixelAt (30, 4)));
    const juce::Rectangle<int> strip (0, 49, 60, 11);
    EXPECT_GT (render::count (bypassed, strip, [] (juce::Colour p) { return p.getRed() > 150 && p.getGreen() > 130 && p.getBlue() < 90; }), 10);
    // Green is not tested here, so a bright red glow would fail as well as stray lettering.
    EXPECT_EQ (render::count (bypassed, { 0, 40, 60, 9 }, [] (juce::Colour p) { return p.getRed() > 150 && p.getBlue() < 90; }), 0);

    button.setToggleState (false, juce::dontSendNotification);
    const auto active = render::component (button);
    EXPECT_EQ (render::count (active, strip, [] (juce::Colour p) { return p.getRed() > 150 && p.getBlue() < 90; }), 0);
}

TEST (LogoBypassButton, hoverBrightensTheGlow)
{
    LogoBypassButton button;
    button.setSize (60, 60);
    button.logo = flatLogo();
    for (const bool bypassed : { false, true })
    {
        button.setToggleState (bypassed, juce::dontSendNotification);
        button.setState (juce::Button::buttonNormal);
        // Row 3 lies above the logo's top at 6.47, so this reads the glow alone. Red is compared
        // because both the gold and the red glow carry it.
        const auto calm = render::component (button).getPixelAt (30, 3);
        button.setState (juce::Button::buttonOver);
        const auto hovered = render::component (button).getPixelAt (30, 3);
        EXPECT_GT (hovered.getRed(), calm.getRed()) << bypassed;
    }
}

TEST (LogoBypassButton, withoutALogoDrawsNothing)
{
    LogoBypassButton button;
    button.setSize (46, 36);
    // Bypassed is the state with a strip and label to paint, so this shows that they too depend on
    // the logo.
    button.setToggleState (true, juce::dontSendNotification);
    // On mid grey, a dark band would show up as clearly as a bright glow.
    const auto grey = juce::Colour (0xff404040);
    const auto image = render::component (button, grey);
    EXPECT_EQ (render::count (image, image.getBounds(), [&] (juce::Colour p) { return p != grey; }), 0);
}
