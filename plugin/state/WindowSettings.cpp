#include "WindowSettings.h"

#include "ConfigFolder.h"
#include "FileReplacement.h"
#include "XmlInput.h"

#include <algorithm>

namespace VTX
{
namespace
{
constexpr const char* rootTag = "WINDOW";
constexpr const char* scaleAttribute = "scale";

// The file holds under 100 bytes; anything this big is not one of ours, and the editor
// reads it on the message thread while it opens.
constexpr std::uintmax_t maxSettingsFileBytes = 64u * 1024u;

// A plain decimal ("1.5", "1.50", "2"): digits with at most one point.
bool isPlainDecimal (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789.") && text.indexOfChar ('.') == text.lastIndexOfChar ('.')
        && text != ".";
}
} // namespace

juce::File WindowSettings::defaultFile()
{
    return pluginConfigFolder().getChildFile ("window.xml");
}

WindowSettings::WindowSettings (juce::File settingsFile) : file (std::move (settingsFile)) {}

bool WindowSettings::isOffered (float scale)
{
    return std::find (scales.begin(), scales.end(), scale) != scales.end();
}

float WindowSettings::readScale() const
{
    const auto xml = readUntrustedXmlFile (file, maxSettingsFileBytes);
    // The exact tag: XmlElement::hasTagName ignores letter case.
    if (xml == nullptr || xml->getTagName() != rootTag)
        return defaultScale;

    const auto text = xml->getStringAttribute (scaleAttribute).trim();
    if (! isPlainDecimal (text))
        return defaultScale;

    // Every offered factor is exact in binary, so a written value reads back equal.
    // leadingNumber is defined for every text and ignores the C locale a host may have
    // set, like every number the plug-in reads from a file.
    const auto value = leadingNumber (text);
    for (auto scale : scales)
        if (value == (double) scale)
            return scale;

    return defaultScale;
}

bool WindowSettings::writeScale (float scale) const
{
    // A folder of that name is never replaced (replaceFileWith refuses it at once).
    if (! isOffered (scale) || file == juce::File() || file.isDirectory())
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement xml (rootTag);
    xml.setAttribute (scaleAttribute, juce::String (scale, 2));

    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";
    juce::MemoryOutputStream text;
    xml.writeTo (text, format);
    juce::String problem;
    return replaceFileWith (file, text.getData(), text.getDataSize(), problem);
}
} // namespace VTX
