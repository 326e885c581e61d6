#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace VTX
{
// The window size the user chose, remembered for the user rather than the project:
// every new window of every instance opens at it, and a project opens the same on
// another machine.
//
// The file is a one-element XML document, `<WINDOW scale="1.50"/>`, where scale is one
// of the offered factors of the 820 x 570 design size. Reading is strict and silent:
// a missing, unreadable, empty, oversized or malformed file, another root element
// (`window` is another: tags are case-sensitive) or a scale that is not offered all mean
// the default size, and reading never writes, so such a file stays as it is until the
// user chooses a size.
//
// Threading: any thread, but it reads and writes a file, so not the audio thread.
class WindowSettings
{
public:
    // The sizes the window offers, as factors of the design size, smallest first.
    static constexpr std::array<float, 5> scales { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };
    static constexpr float defaultScale = 1.0f;

    // <pluginConfigFolder>/window.xml, beside the preset folder.
    static juce::File defaultFile();

    explicit WindowSettings (juce::File settingsFile = defaultFile());

    // The chosen scale, one of `scales`; defaultScale whenever the file does not say
    // one plainly.
    float readScale() const;

    // Replaces the file with one holding `scale`, through a temporary file beside it
    // that is moved over the old one, so the file is never left half written. Creates
    // the folder when missing. False, and nothing changed, when the scale is not
    // offered, a folder stands where the file should be, or the folder or file cannot
    // be written.
    bool writeScale (float scale) const;

    static bool isOffered (float scale);

    const juce::File file;
};
} // namespace VTX
