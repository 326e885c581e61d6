#include "PresetBar.h"

#include "LookAndFeel.h"
#include "Palette.h"
#include "state/PresetNames.h"

#include <algorithm>
#include <vector>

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

// The skipped note: right-aligned in the box, clear of its arrow.
constexpr int noteRightInset = 26;
constexpr int noteVerticalInset = 3;
constexpr int notePadding = 6;

struct Item
{
    int id;
    juce::String text;
};

// The box's selectable items in index order, read in one pass: ComboBox finds each
// index by walking its menu from the start.
std::vector<Item> itemsOf (juce::ComboBox& box)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
        if (const auto& item = it.getItem(); item.itemID != 0)
            items.push_back ({ item.itemID, item.text });
    return items;
}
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

    presetBox.setTextWhenNothingSelected (presetNames::shownForNone);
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

    // Over the box, under the name field.
    skippedNote.setComponentID ("skippedNote");
    skippedNote.setInterceptsMouseClicks (false, false);
    skippedNote.setJustificationType (juce::Justification::centredRight);
    skippedNote.setBorderSize ({ 0, notePadding, 0, notePadding });
    skippedNote.setColour (juce::Label::textColourId, Col::gold);
    skippedNote.setColour (juce::Label::backgroundColourId, Col::bg);
    addChildComponent (skippedNote);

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
    placeSkippedNote();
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

    if (skippedNoteCountdown > 0 && --skippedNoteCountdown == 0)
        skippedNote.setVisible (false);

    if (const auto name = presets.currentPresetName(); name != shownName)
    {
        const auto items = itemsOf (presetBox);
        const bool listed = std::any_of (items.begin(), items.end(), [&name] (const auto& item) { return item.text == name; });
        if (listed || name.isEmpty())
            selectCurrentPresetInBox();
        else
            refreshPresetList();
        shownName = name; // a name no file has is not looked for again
    }
    showMark (presets.currentPresetIsModified());
}

void PresetBar::showMark (bool modified)
{
    const bool mark = modified && presetBox.getSelectedId() != 0;
    if (mark == marked)
        return;
    marked = mark;
    presetBox.getProperties().set (LookAndFeel::textSuffixProperty, mark ? modifiedMark : "");
    presetBox.repaint();
}

juce::String PresetBar::shownText() const
{
    if (presetBox.getSelectedId() == 0)
        return presetBox.getTextWhenNothingSelected();
    return presetBox.getText() + (marked ? modifiedMark : "");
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
    shownName = name;
    for (const auto& item : itemsOf (presetBox))
    {
        if (item.text == name)
        {
            presetBox.setSelectedId (item.id, juce::dontSendNotification);
            showMark (presets.currentPresetIsModified());
            return;
        }
    }
    presetBox.setSelectedId (0, juce::dontSendNotification);
    showMark (false);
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
    }
    // A file that cannot be read leaves the current preset as it was; the box then
    // goes back to the preset that is really current, so it never shows one preset
    // while DELETE and SAVE act on another.
    else if (! presets.loadUserPreset (presetBox.getText()))
    {
        selectCurrentPresetInBox();
    }
    followChoiceWithPendingDelete();
    showMark (presets.currentPresetIsModified());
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
    const auto items = itemsOf (presetBox);
    const int n = (int) items.size();
    if (n == 0)
        return;

    const int selectedId = presetBox.getSelectedId();
    int i = -1;
    for (int k = 0; k < n && i < 0; ++k)
        if (items[(size_t) k].id == selectedId)
            i = k;

    const int direction = delta < 1 ? -1 : 1;
    const auto wrap = [n] (int k) { return (k % n + n) % n; };
    int next = i < 0 ? (delta < 1 ? n - 1 : 0) : wrap (delta + i);

    // The user items from `next` on in the step's direction, up to the first factory
    // item (which always applies): the first of them that loads is where the step
    // lands, and the ones before it are passed over.
    juce::StringArray userRun;
    for (int k = next; userRun.size() < n && items[(size_t) k].id >= userPresetFirstId; k = wrap (k + direction))
        userRun.add (items[(size_t) k].text);

    if (userRun.isEmpty())
    {
        presetBox.setSelectedId (items[(size_t) next].id, juce::sendNotificationSync);
        return;
    }

    const int loaded = presets.loadFirstReadableUserPreset (userRun);
    const int skipped = loaded < 0 ? userRun.size() : loaded;
    showSkippedNote (skipped);

    if (loaded >= 0)
    {
        presetBox.setSelectedId (items[(size_t) wrap (next + direction * loaded)].id, juce::dontSendNotification);
        followChoiceWithPendingDelete();
        showMark (presets.currentPresetIsModified());
    }
    else if (userRun.size() < n)
    {
        presetBox.setSelectedId (items[(size_t) wrap (next + direction * skipped)].id, juce::sendNotificationSync);
    }
}

juce::String PresetBar::skippedNoteText (int count)
{
    return "SKIPPED " + juce::String (count) + " UNREADABLE";
}

void PresetBar::showSkippedNote (int count)
{
    skippedNoteCountdown = count > 0 ? skippedNoteTicks : 0;
    skippedNote.setVisible (count > 0);
    if (count > 0)
    {
        skippedNote.setText (skippedNoteText (count), juce::dontSendNotification);
        placeSkippedNote();
    }
}

void PresetBar::placeSkippedNote()
{
    const auto box = presetBox.getBounds();
    const auto font = skippedNote.getLookAndFeel().getLabelFont (skippedNote);
    const int width = juce::roundToInt (font.getStringWidthFloat (skippedNote.getText())) + 2 * notePadding + 2;
    skippedNote.setBounds (box.withTrimmedRight (noteRightInset)
                               .reduced (0, noteVerticalInset)
                               .removeFromRight (juce::jmin (width, box.getWidth() - noteRightInset)));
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
        case PresetSaveResult::Outcome::boxesOwnName:
            // The box shows this name for "no preset": the field stays open on it,
            // selected, for another name.
            nameEditor.setVisible (true);
            nameEditor.setText (typed, false);
            nameEditor.grabKeyboardFocus();
            nameEditor.selectAll();
            saveButton.setButtonText ("OK");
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
