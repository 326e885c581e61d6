#include "Palette.h"

namespace VTX
{
juce::Font makeFont (float height, bool bold, float extraKerning)
{
    // JUCE 7 builds a font from height and style directly; the typeface stays the
    // default sans-serif, so no typeface is embedded in the module.
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain)
        .withExtraKerningFactor (extraKerning);
}
} // namespace VTX
