#pragma once

#include "SoundValues.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace VTX
{
// The two settings slots the editor compares ("A" and "B").
enum class Slot
{
    a,
    b
};

// The other slot: B for A, A for B.
constexpr Slot otherSlot (Slot s) noexcept { return s == Slot::a ? Slot::b : Slot::a; }
// "A" or "B".
const char* slotName (Slot s) noexcept;

// What one slot holds: the sound parameters' values and the preset they came from, with
// the values that preset set when it was loaded (the modified mark compares with them).
struct SlotSettings
{
    SoundValues values;
    juce::String presetName;                 // presetNames::none for no preset
    std::optional<SoundValues> presetValues; // none while no preset is current or its values are not known

    // Whether the sound parameters differ from what the preset set: the mark.
    bool isModified() const noexcept { return presetValues.has_value() && ! presetValues->sameAs (values); }

    bool samePreset (const SlotSettings& other) const noexcept;
    bool operator== (const SlotSettings& other) const noexcept { return values.sameAs (other.values) && samePreset (other); }
    bool operator!= (const SlotSettings& other) const noexcept { return ! (*this == other); }

    // The "PRESET" element of a state (a child of `owner`, the state's root or a slot's
    // element): what the preset named `presetName` set, written only while the values
    // differ from it (isModified), so that a state whose values are the preset's holds
    // nothing more than earlier releases wrote.
    static constexpr const char* presetTag = "PRESET";
    void writePresetValues (juce::XmlElement& owner) const;
    // What the state says the preset `presetName` set: the "PRESET" child of `owner`
    // for that name, each value it does not name taken from `values`; `values` itself
    // when there is no such child (a state of an earlier release, or of a preset not
    // changed since it was loaded); none for no preset.
    static std::optional<SoundValues> readPresetValues (const juce::XmlElement& owner, const juce::String& presetName,
                                                        const SoundValues& values);
};

// Which slot plays, and what the other one holds. The settings that play are the
// instance's live ones (its parameters and its current preset); only the slot that
// does not play is kept here.
//
// In a saved state (docs/file-formats.md): a "SLOTS" child of the root, version 1,
// with the active slot's name and one "SLOT" element for the other slot, holding its
// preset name, its sound parameters as "PARAM" children and its "PRESET" element.
// Written only when there is something to keep (B plays, or the other slot was
// filled), so a fresh instance saves what earlier releases saved.
struct CompareSlots
{
    Slot active = Slot::a;
    std::optional<SlotSettings> other; // none until the other slot is first filled

    bool operator== (const CompareSlots& o) const noexcept { return active == o.active && other == o.other; }
    bool operator!= (const CompareSlots& o) const noexcept { return ! (*this == o); }

    static constexpr const char* tag = "SLOTS";
    static constexpr const char* slotTag = "SLOT";
    static constexpr int version = 1;

    void writeTo (juce::XmlElement& root) const;

    // The slots a restored state's root holds, its live sound values being `restored`.
    // A root without a "SLOTS" element (a state of an earlier release, or of a fresh
    // instance), or with one this release cannot take whole (another version, an
    // active slot that is neither "A" nor "B", a slot element for the active slot),
    // gives a fresh instance's slots: A plays, B is empty. The other slot's values
    // are read as the root's are; one it does not name is the live value (the default
    // for a parameter newer than the state's release).
    static CompareSlots readFrom (const juce::XmlElement& root, const SoundValues& restored);
};
} // namespace VTX
