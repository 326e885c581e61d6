/*
 * Paints one panel in back-to-front order: translucent body, gradient rim, then two strips at the
 * top that must cover the rim.
 */
#include "PanelPainting.h"

#include "Palette.h"

namespace VTX
{
void paintPanel (juce::Graphics& g, juce::Rectangle<float> area, float c)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.38f));
    g.fillRoundedRectangle (area, c);

    g.setGradientFill (juce::ColourGradient (Col::metalLight.withAlpha (0.35f), x, y,
                                             Col::metalDark.withAlpha (0.1f), x + w, y + h, false));
    // The half-pixel inset keeps the 1 px stroke, centred on its path, inside the area.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), c, 1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.85f));
    // Starting c in from both ends keeps the strip off the rounded corners.
    g.fillRect (x + c, y, w - 2.0f * c, 2.0f);

    g.setColour (Col::metalLight.withAlpha (0.1f));
    g.fillRect (x + c, y + 2.0f, w - 2.0f * c, 1.0f);
}
} // namespace VTX
