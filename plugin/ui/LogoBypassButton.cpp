/*
 * Draws a toggle button as a logo over a radial glow, with a caption strip while it is toggled on.
 * The base class flips the toggle state on a click, and paintButton reads that state afresh at
 * each paint. logoArea does the fitting without touching the button, and both glow and picture
 * follow the area it returns.
 */
#include "LogoBypassButton.h"

#include "Palette.h"

namespace VTX
{
LogoBypassButton::LogoBypassButton()
    : juce::Button ("Bypass")
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Bypass: click para activar/desactivar el procesamiento");
}

LogoBypassButton::~LogoBypassButton() = default;

juce::Rectangle<float> LogoBypassButton::logoArea (juce::Rectangle<float> bounds, int imageWidth, int imageHeight,
                                                   bool pressed)
{
    // A picture without height would make the aspect ratio below a division by zero.
    if (imageWidth <= 0 || imageHeight <= 0)
        return {};

    const float a = (float) imageWidth / (float) imageHeight;
    const float bw = bounds.getWidth(), bh = bounds.getHeight();
    float w = bw, h = bw / a;
    // Fitting to the width comes first; if that is too tall, the height decides. A 200 x 100 logo
    // in 100 x 40 would be 100 x 50, so it becomes 80 x 40.
    if (bw / a > bh)
    {
        w = a * bh;
        h = bh;
    }
    float x0 = bounds.getX() + bw * 0.5f - w * 0.5f;
    float y0 = bounds.getY() + bh * 0.5f - h * 0.5f;

    if (pressed)
    {
        w = juce::jmax (w - 2.0f, 0.0f);
        h = juce::jmax (h - 2.0f, 0.0f);
        x0 += 1.0f;
        y0 += 1.0f;
    }
    return { x0, y0, w, h };
}

void LogoBypassButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (! logo.isValid())
        return;

    const bool bypassed = getToggleState();
    const auto bounds = getLocalBounds().toFloat();
    const auto area = logoArea (bounds, logo.getWidth(), logo.getHeight(), down);
    const float x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();

    const auto glow = bypassed ? juce::Colour (0xffcc2222).withAlpha (highlighted ? 0.35f : 0.18f)
                               : Col::goldBright.withAlpha (highlighted ? 0.55f : 0.32f);
    const float gx = area.getCentreX(), gy = area.getCentreY();
    // The second point only sets the radius of the radial gradient, 0.9 of the logo's height.
    g.setGradientFill (juce::ColourGradient (glow, gx, gy, juce::Colours::transparentBlack, gx, gy + 0.9f * h, true));
    g.fillEllipse (x0 - 8.0f, y0 - 8.0f, juce::jmax (w + 16.0f, 0.0f), juce::jmax (h + 16.0f, 0.0f));

    g.setOpacity (bypassed ? 0.35f : 1.0f);
    g.drawImage (logo, area, juce::RectanglePlacement::centred);
    g.setOpacity (1.0f);

    if (bypassed)
    {
        const float bx = bounds.getX(), bw = bounds.getWidth(), bh = bounds.getHeight();
        // Placed from the button's bounds, not the logo's area, so the caption stays still while a
        // pressed logo shrinks.
        const float stripH = juce::jmin (bh, 11.0f);
        const float stripY = bounds.getY() + bh - stripH;
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        g.fillRoundedRectangle (bx + 1.0f, stripY + 1.0f, juce::jmax (bw - 2.0f, 0.0f), juce::jmax (stripH - 2.0f, 0.0f), 2.0f);
        g.setColour (Col::goldBright);
        g.setFont (makeFont (8.5f, true, 0.15f));
        g.drawText ("BYPASS", juce::Rectangle<float> (bx, stripY, bw, stripH), juce::Justification::centred, true);
    }
}
} // namespace VTX
