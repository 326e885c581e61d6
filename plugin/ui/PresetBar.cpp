#include "PresetBar.h"

#include "Palette.h"

namespace VTX
{
namespace
{
// Layout inside the bar, in pixels, from the right: DELETE, a gap, SAVE, a gap; then
// "<" on the left and ">" on the right of what is left, the box between them.
constexpr int deleteWidth = 92;
constexpr int saveWidth = 72;
constexpr int stepWidth = 34;
constexpr int gapBeforeDelete = 6;
constexpr int gapBeforeSave = 12;
constexpr int boxInset = 6;

constexpr int maxPresetNameLength = 40;
} // namespace

PresetBar::PresetBar (PresetFrontEnd& p) : presets (p)
{
    // The gaps between the controls stay the window's, as if the bar were not there.
    setInterceptsMouseClicks (false, true);

    presetBox.setComponentID ("presetBox");
    prevButton.setComponentID ("prevButton");
    nextButton.setComponentID ("nextButton");
    saveButton.setComponentID ("saveButton");
    deleteButton.setComponentID ("deleteButton");
    nameEditor.setComponentID ("nameEditor");

    presetBox.setTextWhenNothingSelected ("Custom");
    presetBox.onChange = [this] { onPresetBoxChanged(); };
    for (auto* c : std::initializer_list<juce::Component*> { &presetBox, &prevButton, &nextButton, &saveButton, &deleteButton })
        addAndMakeVisible (c);
    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };
    saveButton.onClick = [this] { onSaveClicked(); };
    // A click on OK must reach the open name field: if the button took the keyboard
    // focus, the field would close on focus loss before the click could commit it.
    saveButton.setMouseClickGrabsKeyboardFocus (false);
    deleteButton.onClick = [this] { onDeleteClicked(); };

    nameEditor.setFont (makeFont (14.0f, true, 0.0f));
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setTextToShowWhenEmpty ("Preset name...", Col::metalDark.withAlpha (0.6f));
    nameEditor.setInputRestrictions (maxPresetNameLength);
    nameEditor.onReturnKey = [this] { commitSave(); };
    nameEditor.onEscapeKey = [this] { hideSaveEditor(); };
    nameEditor.onFocusLost = [this] { hideSaveEditor(); };
    // Added last, so it lies over the box it covers while open.
    addChildComponent (nameEditor);

    refreshPresetList();
}

PresetBar::~PresetBar() = default;

void PresetBar::resized()
{
    auto p = getLocalBounds();
    deleteButton.setBounds (p.removeFromRight (deleteWidth));
    p.removeFromRight (gapBeforeDelete);
    saveButton.setBounds (p.removeFromRight (saveWidth));
    p.removeFromRight (gapBeforeSave);
    prevButton.setBounds (p.removeFromLeft (stepWidth));
    nextButton.setBounds (p.removeFromRight (stepWidth));
    presetBox.setBounds (p.reduced (boxInset, 0));
    nameEditor.setBounds (presetBox.getBounds());
}

void PresetBar::tick()
{
    if (deleteCountdown > 0 && --deleteCountdown == 0)
    {
        deleteArmed = false;
        deleteButton.setButtonText ("DELETE");
    }

    if (saveFailedCountdown > 0 && --saveFailedCountdown == 0)
        saveButton.setButtonText ("SAVE");
}

//==============================================================================
void PresetBar::refreshPresetList()
{
    presetBox.clear (juce::dontSendNotification);

    presetBox.addSectionHeading ("FACTORY");
    const auto factoryNames = presets.factoryPresetNames();
    for (int i = 0; i < factoryNames.size(); ++i)
        presetBox.addItem (factoryNames[i], i + 1);

    const auto userNames = presets.userPresetNames();
    if (! userNames.isEmpty())
    {
        presetBox.addSeparator();
        presetBox.addSectionHeading ("USER");
        for (int i = 0; i < userNames.size(); ++i)
            presetBox.addItem (userNames[i], userPresetFirstId + i);
    }

    selectCurrentPresetInBox();
}

void PresetBar::selectCurrentPresetInBox()
{
    const auto name = presets.currentPresetName();
    for (int i = 0; i < presetBox.getNumItems(); ++i)
    {
        if (presetBox.getItemText (i) == name)
        {
            presetBox.setSelectedItemIndex (i, juce::dontSendNotification);
            return;
        }
    }
    presetBox.setSelectedId (0, juce::dontSendNotification);
}

void PresetBar::onPresetBoxChanged()
{
    const int id = presetBox.getSelectedId();
    if (id <= 0)
        return;

    if (id < userPresetFirstId)
    {
        if (id - 1 < presets.factoryPresetNames().size())
            presets.applyFactoryPreset (id - 1);
        followChoiceWithPendingDelete();
        return;
    }

    // A file that cannot be read leaves the current preset as it was; the box then
    // goes back to the preset that is really current, so it never shows one preset
    // while DELETE and SAVE act on another.
    if (! presets.loadUserPreset (presetBox.getText()))
        selectCurrentPresetInBox();
    followChoiceWithPendingDelete();
}

// A pending "SURE?" follows what the user picks in the box, so the confirming click
// deletes the preset now shown; a current preset that changes by any other way (a
// state restored by the host) is asked about again before anything is deleted.
void PresetBar::followChoiceWithPendingDelete()
{
    if (deleteArmed)
        deleteArmedName = presets.currentPresetName();
}

void PresetBar::stepPreset (int delta)
{
    const int n = presetBox.getNumItems();
    if (n == 0)
        return;

    const int i = presetBox.getSelectedItemIndex();
    int next = i < 0 ? (delta < 1 ? n - 1 : 0) : (delta + i + n) % n;

    // An item whose file cannot be read puts the box back on the current preset, so
    // stepping goes on past it instead of stopping in front of it for good.
    for (int tries = 0; tries < n; ++tries)
    {
        presetBox.setSelectedItemIndex (next, juce::sendNotificationSync);
        if (presetBox.getSelectedItemIndex() == next)
            return;
        next = ((next + delta) % n + n) % n;
    }
}

//==============================================================================
void PresetBar::onSaveClicked()
{
    if (nameEditor.isVisible())
    {
        commitSave();
        return;
    }

    // Opening the field ends a failure text still showing: the button says "OK" now.
    saveFailedCountdown = 0;
    nameEditor.setBounds (presetBox.getBounds());
    nameEditor.setText (presets.nameToOfferForSaving(), false);
    nameEditor.setVisible (true);
    nameEditor.toFront (true);
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
    saveButton.setButtonText ("OK");
}

void PresetBar::commitSave()
{
    const auto typed = nameEditor.getText();
    hideSaveEditor();

    const auto result = presets.saveUserPreset (typed);
    switch (result.outcome)
    {
        case PresetSaveResult::Outcome::saved:
            refreshPresetList();
            break;
        case PresetSaveResult::Outcome::writeFailed:
            // Told the way DELETE tells a refusal; the list and the current preset
            // stay as they were.
            saveButton.setButtonText (saveFailedText);
            saveFailedCountdown = saveFailedTicks;
            break;
        case PresetSaveResult::Outcome::emptyName:
            break;
    }
}

void PresetBar::hideSaveEditor()
{
    nameEditor.setVisible (false);
    saveButton.setButtonText ("SAVE");
}

//==============================================================================
void PresetBar::onDeleteClicked()
{
    const auto name = presets.currentPresetName();

    if (! presets.userPresetExists (name))
    {
        deleteButton.setButtonText ("USER ONLY");
        deleteArmed = false;
        deleteCountdown = deleteRefusedTicks;
        return;
    }

    // Only a second click on the same preset deletes: if the current preset changed
    // since "SURE?" (another preset chosen, saved, or a state restored by the host),
    // this click asks again about the new one.
    if (deleteArmed && name == deleteArmedName)
    {
        presets.deleteUserPreset (name);
        disarmDelete();
        refreshPresetList();
        return;
    }

    deleteArmed = true;
    deleteArmedName = name;
    deleteCountdown = deleteConfirmTicks;
    deleteButton.setButtonText ("SURE?");
}

void PresetBar::disarmDelete()
{
    deleteArmed = false;
    deleteArmedName.clear();
    deleteCountdown = 0;
    deleteButton.setButtonText ("DELETE");
}
} // namespace VTX
