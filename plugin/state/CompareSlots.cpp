/*
 * Compares the settings of the two slots and moves them to and from a state's XML. Only the slot
 * that does not play is stored here; the live one is the root's own. Writing leaves out whatever
 * reading can rebuild, so a missing element has a meaning: no slots element is a fresh instance,
 * and no preset element is an unmodified preset. Reading takes the whole block or falls back to a
 * fresh instance's slots.
 */
#include "CompareSlots.h"

#include "Parameters.h"
#include "PresetNames.h"

namespace VTX
{
const char* slotName (Slot s) noexcept
{
    return s == Slot::a ? "A" : "B";
}

bool SlotSettings::samePreset (const SlotSettings& other) const noexcept
{
    if (presetName != other.presetName || presetValues.has_value() != other.presetValues.has_value())
        return false;
    // Both sides have values or neither does by now, so reading the other's is valid.
    return ! presetValues.has_value() || presetValues->sameAs (*other.presetValues);
}

void SlotSettings::writePresetValues (juce::XmlElement& owner) const
{
    // isModified is true only when presetValues is set, which the write below depends on.
    if (presetName.isEmpty() || ! isModified())
        return;
    auto* preset = owner.createNewChildElement (presetTag);
    preset->setAttribute ("name", presetName);
    presetValues->writeTo (*preset);
}

std::optional<SoundValues> SlotSettings::readPresetValues (const juce::XmlElement& owner, const juce::String& presetName,
                                                           const SoundValues& values)
{
    if (presetName.isEmpty())
        return std::nullopt;
    // Only the element of this very preset: an earlier release keeps a state's elements
    // as they were while a user loads another preset, so the element can be left over
    // from a preset that is no longer current.
    for (const auto* child : owner.getChildWithTagNameIterator (presetTag))
        if (child->getStringAttribute ("name") == presetName)
            return SoundValues::readFrom (*child, values);
    // The counterpart of writePresetValues, which writes nothing for an unmodified preset: equal
    // values make isModified false again.
    return values;
}

void CompareSlots::writeTo (juce::XmlElement& root) const
{
    if (active == Slot::a && ! other.has_value())
        return;
    auto* slots = root.createNewChildElement (tag);
    slots->setAttribute ("version", version);
    slots->setAttribute ("active", slotName (active));
    if (! other.has_value())
        return;
    auto* slot = slots->createNewChildElement (slotTag);
    slot->setAttribute ("name", slotName (otherSlot (active)));
    slot->setAttribute ("presetName", other->presetName);
    other->values.writeTo (*slot);
    other->writePresetValues (*slot);
}

CompareSlots CompareSlots::readFrom (const juce::XmlElement& root, const SoundValues& restored)
{
    const auto* slots = root.getChildByName (tag);
    if (slots == nullptr || slots->getStringAttribute ("version") != juce::String (version))
        return {};

    CompareSlots read;
    const auto activeName = slots->getStringAttribute ("active");
    if (activeName == slotName (Slot::a))
        read.active = Slot::a;
    else if (activeName == slotName (Slot::b))
        read.active = Slot::b;
    else
        return {};

    const auto otherName = juce::String (slotName (otherSlot (read.active)));
    for (const auto* slot : slots->getChildWithTagNameIterator (slotTag))
    {
        const auto name = slot->getStringAttribute ("name");
        if (name != otherName)
            return {}; // the active slot's settings are the root's: a block saying otherwise is not this release's

        // Live values fill the gaps, except in rows marked defaultWhenUnnamed, which take their
        // default.
        SoundValues unnamed = restored;
        for (const auto& row : params::all())
            if (row.defaultWhenUnnamed)
                unnamed[row.param] = row.defaultValue;

        SlotSettings settings;
        // The values are read first, because readPresetValues falls back on them, and the name is
        // prepared before it is used for the lookup.
        settings.values = SoundValues::readFrom (*slot, unnamed);
        settings.presetName = presetNames::forRestoring (slot->getStringAttribute ("presetName"));
        settings.presetValues = SlotSettings::readPresetValues (*slot, settings.presetName, settings.values);
        // If several elements name the other slot, the last one wins.
        read.other = settings;
    }
    return read;
}
} // namespace VTX
