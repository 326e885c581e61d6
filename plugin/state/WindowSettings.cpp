#include "WindowSettings.h"

#include "ConfigFolder.h"
#include "XmlInput.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace VTX
{
namespace
{
constexpr const char* rootTag = "WINDOW";
constexpr const char* scaleAttribute = "scale";

// The file holds some 40 bytes; anything this big is not one of ours, and the editor
// reads it on the message thread while it opens.
constexpr std::uintmax_t maxSettingsFileBytes = 64u * 1024u;

std::unique_ptr<juce::XmlElement> readSettingsXml (const juce::File& file)
{
    if (file == juce::File())
        return {};

    // Regular files only (after following links): opening a FIFO blocks until someone
    // writes to it, and a device such as /dev/zero never ends.
    const std::filesystem::path path (file.getFullPathName().toStdString());
    std::error_code error;
    if (! std::filesystem::is_regular_file (path, error) || error)
        return {};

    const auto size = std::filesystem::file_size (path, error);
    if (error || size > maxSettingsFileBytes)
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxSettingsFileBytes + 1);
    if (data.getSize() > maxSettingsFileBytes)
        return {};

    return parseUntrustedXml (juce::String::createStringFromData (data.getData(), (int) data.getSize()));
}

// A plain decimal ("1.5", "1.50", "2"): digits with at most one point. Parsed by JUCE's
// own reader, which ignores the C locale a host may have set (a decimal comma would
// make strtod stop at the point).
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
    const auto xml = readSettingsXml (file);
    if (xml == nullptr || ! xml->hasTagName (rootTag))
        return defaultScale;

    const auto text = xml->getStringAttribute (scaleAttribute).trim();
    if (! isPlainDecimal (text))
        return defaultScale;

    // Every offered factor is exact in binary, so a written value reads back equal.
    const auto value = text.getDoubleValue();
    for (auto scale : scales)
        if (value == (double) scale)
            return scale;

    return defaultScale;
}

bool WindowSettings::writeScale (float scale) const
{
    // A folder of that name is never replaced. The move would fail anyway, but only
    // after JUCE's five attempts 100 ms apart, which would stall the message thread.
    if (! isOffered (scale) || file == juce::File() || file.isDirectory())
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement xml (rootTag);
    xml.setAttribute (scaleAttribute, juce::String (scale, 2));

    // writeTo (File) writes a temporary file beside the target and moves it over the
    // target only when complete.
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";
    return xml.writeTo (file, format);
}
} // namespace VTX
