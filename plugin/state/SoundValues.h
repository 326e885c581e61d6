#pragma once

#include "dsp/ChainControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace VTX
{
// Whether a parameter shapes the sound (the parameter table's ParameterKind::sound):
// what presets set, what the A/B slots hold and compare, what the modified mark
// compares and what undo takes back. Bypass and the monitoring switches are not.
bool isSoundParameter (Param p) noexcept;

// The values of the sound parameters, in their own units (hertz, the slope's index,
// factors, decibels, 0 or 1). The entries of the other parameters stay 0 and play no
// part in anything below.
struct SoundValues
{
    std::array<float, numParams> values {};

    float operator[] (Param p) const noexcept { return values[(size_t) p]; }
    float& operator[] (Param p) noexcept { return values[(size_t) p]; }

    // The live values of the parameters of `apvts` (the parameter table's).
    static SoundValues of (const juce::AudioProcessorValueTreeState& apvts);

    // Whether the two hold the same value for `p` within a millionth of its range: a
    // value written as text and read back ("0.6" for 0.6f, "300.0" for a glided 300 Hz)
    // is the same value.
    bool sameValue (const SoundValues& other, Param p) const noexcept;
    // sameValue for every sound parameter.
    bool sameAs (const SoundValues& other) const noexcept;

    // Sets every sound parameter of `apvts` whose live value differs from this one,
    // each inside a gesture of its own (begin, the host-notifying setter, end), in the
    // table's order: as the editor's own changes reach the host, in every format.
    // Message thread only.
    void applyTo (juce::AudioProcessorValueTreeState& apvts) const;

    // One "PARAM" child (id, value) per sound parameter, in the table's order.
    void writeTo (juce::XmlElement& parent) const;

    // The values the "PARAM" children of `parent` name, read as a host state's are
    // (the last child naming a parameter counts, whatever its tag; a value read by the
    // state's number rule and limited to the range; a child without a value is the
    // default); a sound parameter no child names takes its value in `unnamed`.
    static SoundValues readFrom (const juce::XmlElement& parent, const SoundValues& unnamed);
};
} // namespace VTX
