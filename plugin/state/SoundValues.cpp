/*
 * Carries the sound parameters between the live parameter tree, a plain array and XML, with the
 * parameter table deciding which rows count. Values snapshotted by of can be stored with writeTo,
 * rebuilt by readFrom and put back by applyTo. The tolerance in sameValue decides both whether two
 * sets match and which parameters applyTo touches.
 */
#include "SoundValues.h"

#include "Parameters.h"

#include <cmath>

namespace VTX
{
bool isSoundParameter (Param p) noexcept
{
    return params::info (p).kind == ParameterKind::sound;
}

SoundValues SoundValues::of (const juce::AudioProcessorValueTreeState& apvts)
{
    SoundValues v;
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::sound)
            if (const auto* raw = apvts.getRawParameterValue (row.id))
                v[row.param] = raw->load();
    return v;
}

bool SoundValues::sameValue (const SoundValues& other, Param p) const noexcept
{
    const auto& row = params::info (p);
    // The tolerance scales with the range: a parameter running from 0 to 100 may differ by 0.0001
    // and still match.
    return std::abs ((*this)[p] - other[p]) <= 1.0e-6f * (row.maximum - row.minimum);
}

bool SoundValues::sameAs (const SoundValues& other) const noexcept
{
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::sound && ! sameValue (other, row.param))
            return false;
    return true;
}

void SoundValues::applyTo (juce::AudioProcessorValueTreeState& apvts) const
{
    // Taken once, before the first setter runs, so changes made during the loop don't alter which
    // parameters are skipped.
    const auto live = of (apvts);
    for (const auto& row : params::all())
    {
        if (row.kind != ParameterKind::sound || sameValue (live, row.param))
            continue;
        if (auto* parameter = apvts.getParameter (row.id))
        {
            parameter->beginChangeGesture();
            // The setter takes a normalised 0 to 1 value, while this struct holds real units.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((*this)[row.param]));
            parameter->endChangeGesture();
        }
    }
}

void SoundValues::writeTo (juce::XmlElement& parent) const
{
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::sound)
        {
            auto* child = parent.createNewChildElement ("PARAM");
            child->setAttribute ("id", row.id);
            child->setAttribute ("value", (double) (*this)[row.param]);
        }
}

SoundValues SoundValues::readFrom (const juce::XmlElement& parent, const SoundValues& unnamed)
{
    SoundValues v = unnamed;
    for (const auto& row : params::all())
    {
        if (row.kind != ParameterKind::sound)
            continue;
        const juce::XmlElement* element = nullptr;
        // Runs to the end without a break, so a later duplicate without a value yields the default
        // even if an earlier one had a value.
        for (const auto* child : parent.getChildIterator())
            if (child->compareAttribute ("id", row.id))
                element = child;
        if (element != nullptr)
            v[row.param] = element->hasAttribute ("value") ? params::valueFromText (row.param, element->getStringAttribute ("value"))
                                                           : row.defaultValue;
    }
    return v;
}
} // namespace VTX
