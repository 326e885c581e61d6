#include "Artwork.h"

namespace art
{
juce::Image renderIcon (int zoom)
{
    // The emblem, drawn at twice its size and scaled down, on the panel's dark
    // ground with rounded corners, as desktop icons are.
    const int side = 128 * zoom;
    const auto emblem = renderEmblem (2);
    juce::Image icon (juce::Image::ARGB, side, side, true);
    juce::Graphics g (icon);
    const float s = (float) side;
    g.setColour (juce::Colour (palette::bg));
    g.fillRoundedRectangle (0.0f, 0.0f, s, s, s * 0.16f);
    g.setColour (juce::Colour (palette::gold).withAlpha (0.55f));
    g.drawRoundedRectangle (s * 0.02f, s * 0.02f, s * 0.96f, s * 0.96f, s * 0.15f, s * 0.02f);

    const float width = s * 0.86f;
    const float height = width * (float) emblem.getHeight() / (float) emblem.getWidth();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (emblem, juce::Rectangle<float> ((s - width) * 0.5f, (s - height) * 0.5f, width, height));
    return icon;
}
} // namespace art
