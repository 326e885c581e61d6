#pragma once

#include "state/PresetFrontEnd.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VTX
{
// The row under the editor's header: "<", the preset box, ">", SAVE and DELETE, and
// the name field that SAVE opens over the box. It keeps no current preset of its
// own: the box shows the item named like the presets' current preset, or "Custom"
// while none is current (the state's name is empty).
// Paints nothing itself; its children use the parent's look. Timed texts count the
// editor timer's ticks (tick()), not clock time. Message thread only.
//
// Children, found by component ID: "presetBox", "prevButton", "nextButton",
// "saveButton", "deleteButton", "nameEditor", and "skippedNote", the text over the
// box's right end that tells of presets a step passed over.
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (PresetFrontEnd& presets);
    ~PresetBar() override;

    void resized() override;

    // One tick of the editor's 30 Hz timer: counts down the DELETE confirmation or
    // refusal, the SAVE failure text and the skipped note, and puts the resting texts
    // back (hides the note) at zero. The box follows the current preset wherever it
    // changed (a preset or a project the host loaded while the window is open): the
    // item of that name, the list read again for a name it does not hold yet.
    void tick();

    // Rebuilds the items (FACTORY, then USER when there are user presets) and
    // selects the current preset. Applies nothing.
    void refreshPresetList();
    // Selects the item whose text equals the current preset's name, or nothing.
    void selectCurrentPresetInBox();
    // What the box shows: the current item's text, with modifiedMark after it while a
    // sound parameter differs from what that preset set; "Custom" (never marked) while
    // no item is current.
    juce::String shownText() const;
    static constexpr const char* modifiedMark = " *";
    // Selects and applies the previous (delta < 1) or next item, wrapping around.
    // User presets whose files do not load are passed over, all of them tried against
    // one reading of the folder; when any were, the skipped note tells how many for
    // skippedNoteTicks. A step where nothing loads (every item an unreadable user
    // preset) leaves the box as it was and says so the same way.
    void stepPreset (int delta);

    // SAVE: opens the name field, or commits it when it is open.
    void onSaveClicked();
    void commitSave();
    void hideSaveEditor();

    // DELETE: "SURE?" first, the second click deletes the current user preset.
    void onDeleteClicked();

    // The box's change handler: applies the chosen item.
    void onPresetBoxChanged();

    bool isDeleteArmed() const noexcept { return deleteArmed; }
    int deleteTicksLeft() const noexcept { return deleteCountdown; }
    int saveFailedTicksLeft() const noexcept { return saveFailedCountdown; }
    int skippedNoteTicksLeft() const noexcept { return skippedNoteCountdown; }

    static constexpr int userPresetFirstId = 1001;
    static constexpr int deleteConfirmTicks = 90;  // about 3 s at 30 Hz
    static constexpr int deleteRefusedTicks = 45;  // about 1.5 s
    static constexpr int saveFailedTicks = 45;     // as long as a refused delete
    static constexpr const char* saveFailedText = "FAILED";
    static constexpr int skippedNoteTicks = 45;    // as long as a failed save

    // "SKIPPED 3 UNREADABLE": the skipped note after a step passed over `count` presets.
    static juce::String skippedNoteText (int count);

private:
    void disarmDelete();
    juce::String shownName; // the current preset's name when the box last showed it
    void followChoiceWithPendingDelete();
    void showSkippedNote (int count);
    void placeSkippedNote();
    // The mark after the box's text, when `modified` and an item is current.
    void showMark (bool modified);
    bool marked = false;

    PresetFrontEnd& presets;

    juce::ComboBox presetBox;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton deleteButton { "DELETE" };
    juce::TextEditor nameEditor;
    juce::Label skippedNote;

    int deleteCountdown = 0;
    bool deleteArmed = false;
    juce::String deleteArmedName; // the preset the pending "SURE?" asks about
    int saveFailedCountdown = 0;
    int skippedNoteCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace VTX
