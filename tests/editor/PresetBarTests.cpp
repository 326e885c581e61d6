// The preset bar, driven through its own handlers and timer ticks.
#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray itemTexts (juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}
} // namespace

class PresetBar : public EditorFixture
{
protected:
    juce::String presetName() const { return processor->apvts.state.getProperty ("presetName").toString(); }

    void addUserPresets (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            ASSERT_TRUE (processor->presetManager.writeUserPreset (name)) << name;
        editor->refreshPresetList();
    }

    void typeAndSave (const juce::String& text)
    {
        editor->onSaveClicked();
        ASSERT_TRUE (editor->nameEditor.isVisible());
        editor->nameEditor.setText (text, false);
        editor->saveButton.triggerClick();
        flushParameterCallbacks();
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
    }

    void select (const juce::String& text)
    {
        for (int i = 0; i < editor->presetBox.getNumItems(); ++i)
            if (editor->presetBox.getItemText (i) == text)
                editor->presetBox.setSelectedItemIndex (i, juce::sendNotificationSync);
    }
};

TEST_F (PresetBar, FactoryListOnAFreshInstance)
{
    auto& box = editor->presetBox;
    ASSERT_EQ (box.getNumItems(), 16);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (shownText (box), "Init (Neutral)");
    const auto& factory = PresetManager::factory();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (box.getItemText (i), factory[(size_t) i].name);
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    // The popup shows the heading and no USER section.
    auto* menu = box.getRootMenu();
    int headings = 0, separators = 0;
    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
    {
        headings += it.getItem().isSectionHeader ? 1 : 0;
        separators += it.getItem().isSeparator ? 1 : 0;
        if (it.getItem().isSectionHeader)
            EXPECT_EQ (it.getItem().text, "FACTORY");
    }
    EXPECT_EQ (headings, 1);
    EXPECT_EQ (separators, 0);
}

TEST_F (PresetBar, UserPresetsInNaturalOrderUnderAUserHeading)
{
    addUserPresets ({ "pad 9", "Pad 10", "Pad 2" });
    auto& box = editor->presetBox;
    ASSERT_EQ (box.getNumItems(), 19);
    EXPECT_EQ (itemTexts (box).joinIntoString ("|").fromFirstOccurrenceOf ("Trance Pluck Wide|", false, false),
               "Pad 2|pad 9|Pad 10");
    EXPECT_EQ (box.getItemId (16), 1001);
    EXPECT_EQ (box.getItemId (17), 1002);
    EXPECT_EQ (box.getItemId (18), 1003);

    juce::StringArray headings;
    int separators = 0;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        if (it.getItem().isSectionHeader)
            headings.add (it.getItem().text);
        separators += it.getItem().isSeparator ? 1 : 0;
    }
    EXPECT_EQ (headings, juce::StringArray ({ "FACTORY", "USER" }));
    EXPECT_EQ (separators, 1);
}

TEST_F (PresetBar, MissingOrUnknownPresetNameShowsCustom)
{
    for (auto setup : { +[] (juce::ValueTree& s) { s.removeProperty ("presetName", nullptr); },
                        +[] (juce::ValueTree& s) { s.setProperty ("presetName", "Nothing Like It", nullptr); } })
    {
        setup (processor->apvts.state);
        editor.reset (new WidenerEditor (*processor));
        EXPECT_EQ (editor->presetBox.getSelectedId(), 0);
        EXPECT_EQ (shownText (editor->presetBox), "Custom");
    }
}

TEST_F (PresetBar, SaveFlows)
{
    struct Case { const char* typed; const char* file; const char* name; };
    const Case cases[] = {
        { "Bass Safe",       "Bass Safe (User).hlcp", "Bass Safe (User)" },
        { "bass safe",       "bass safe.hlcp",        "bass safe" },
        { "  Lead: Big  ",   "Lead Big.hlcp",         "Lead Big" },
        { "My Mix",          "My Mix.hlcp",           "My Mix" },
        { "Pad :",           "Pad.hlcp",              "Pad" }, // no space left over at the end
    };
    for (const auto& c : cases)
    {
        typeAndSave (c.typed);
        EXPECT_TRUE (presetDir().getChildFile (c.file).existsAsFile()) << c.typed;
        EXPECT_EQ (presetName(), c.name);
        EXPECT_EQ (shownText (editor->presetBox), c.name);
        EXPECT_GE (editor->presetBox.getSelectedId(), 1001);
        EXPECT_FALSE (editor->nameEditor.isVisible());
        EXPECT_EQ (editor->saveButton.getButtonText(), "SAVE");
    }
}

TEST_F (PresetBar, EmptyNamesSaveNothingAndCloseTheField)
{
    for (auto* typed : { "", "    ", ": :" })
    {
        typeAndSave (typed);
        EXPECT_FALSE (editor->nameEditor.isVisible());
        EXPECT_EQ (editor->saveButton.getButtonText(), "SAVE");
        EXPECT_EQ (presetDir().findChildFiles (juce::File::findFiles, false, "*").size(), 0);
        EXPECT_EQ (presetName(), "Init (Neutral)");
    }
}

TEST_F (PresetBar, SaveOffersTheCurrentUserPresetElseMyPreset)
{
    editor->onSaveClicked();
    EXPECT_EQ (editor->nameEditor.getText(), "My Preset");
    EXPECT_EQ (editor->saveButton.getButtonText(), "OK");
    EXPECT_EQ (editor->nameEditor.getBounds(), editor->presetBox.getBounds());
    // A click on OK leaves the focus in the field, which would otherwise close on the
    // mouse-down and turn the click into a fresh SAVE.
    EXPECT_FALSE (editor->saveButton.getMouseClickGrabsKeyboardFocus());
    editor->hideSaveEditor();

    addUserPresets ({ "Pad 2" });
    select ("Pad 2");
    EXPECT_EQ (presetName(), "Pad 2");
    setParameter ("width", 1.9f);
    editor->onSaveClicked();
    EXPECT_EQ (editor->nameEditor.getText(), "Pad 2");
    editor->commitSave(); // confirming overwrites without asking
    auto xml = juce::parseXML (presetDir().getChildFile ("Pad 2.hlcp"));
    ASSERT_NE (xml, nullptr);
    bool found = false;
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "width")
            found = std::abs (child->getDoubleAttribute ("value") - 1.9) < 1e-5;
    EXPECT_TRUE (found);
}

TEST_F (PresetBar, AFailedWriteChangesNothing)
{
    addUserPresets ({ "Keep" });
    select ("Keep");
    presetDir().deleteRecursively();
    const auto itemsBefore = itemTexts (editor->presetBox);
    typeAndSave ("Lost");
    EXPECT_EQ (presetName(), "Keep");
    EXPECT_EQ (itemTexts (editor->presetBox), itemsBefore);
    EXPECT_EQ (editor->saveButton.getButtonText(), "SAVE");
    EXPECT_FALSE (editor->nameEditor.isVisible());
}

TEST_F (PresetBar, SteppingWrapsBothWaysAndApplies)
{
    addUserPresets ({ "Zed" });
    auto& box = editor->presetBox;

    editor->stepPreset (+1); // Init -> Master Gentle Width
    EXPECT_EQ (presetName(), "Master Gentle Width");
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("width")->load(), 1.15f, 1e-5f);

    editor->stepPreset (-1);
    editor->stepPreset (-1); // first factory preset -> last item
    EXPECT_EQ (shownText (box), "Zed");
    EXPECT_EQ (presetName(), "Zed");

    editor->stepPreset (+1); // last item -> first factory preset
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (presetName(), "Init (Neutral)");

    // From "Custom": "<" goes to the last item, ">" to the first factory preset.
    processor->apvts.state.setProperty ("presetName", "Custom", nullptr);
    editor->selectCurrentPresetInBox();
    EXPECT_EQ (shownText (box), "Custom");
    editor->stepPreset (-1);
    EXPECT_EQ (presetName(), "Zed");
    processor->apvts.state.setProperty ("presetName", "Custom", nullptr);
    editor->selectCurrentPresetInBox();
    editor->stepPreset (+1);
    EXPECT_EQ (box.getSelectedId(), 1);
}

TEST_F (PresetBar, DeleteStateMachine)
{
    auto& del = editor->deleteButton;

    // A factory preset is current: refused for 45 ticks, nothing deleted.
    editor->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "USER ONLY");
    EXPECT_EQ (editor->deleteCountdown, 45);
    ticks (44);
    EXPECT_EQ (del.getButtonText(), "USER ONLY");
    ticks (1);
    EXPECT_EQ (del.getButtonText(), "DELETE");

    addUserPresets ({ "One", "Two" });
    select ("One");

    // Armed, then left alone for 90 ticks: disarmed, and the next click asks again.
    editor->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "SURE?");
    EXPECT_TRUE (editor->deleteArmed);
    ticks (90);
    EXPECT_FALSE (editor->deleteArmed);
    EXPECT_EQ (del.getButtonText(), "DELETE");
    editor->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "SURE?");

    // The current preset changes under a pending "SURE?" without the box (a restored
    // state): the click asks about the new one instead of deleting it.
    processor->apvts.state.setProperty ("presetName", "Two", nullptr);
    editor->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "SURE?");
    EXPECT_TRUE (presetDir().getChildFile ("Two.hlcp").exists());
    processor->apvts.state.setProperty ("presetName", "One", nullptr);
    editor->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "SURE?");
    EXPECT_TRUE (presetDir().getChildFile ("One.hlcp").exists());

    // Armed on One, then Two is chosen in the box: the confirming click deletes Two.
    select ("Two");
    EXPECT_TRUE (editor->deleteArmed);
    editor->onDeleteClicked();
    EXPECT_FALSE (presetDir().getChildFile ("Two.hlcp").exists());
    EXPECT_TRUE (presetDir().getChildFile ("One.hlcp").exists());
    EXPECT_EQ (presetName(), "Custom");
    EXPECT_EQ (shownText (editor->presetBox), "Custom");
    EXPECT_FALSE (itemTexts (editor->presetBox).contains ("Two"));
    EXPECT_EQ (del.getButtonText(), "DELETE");
    EXPECT_EQ (editor->deleteCountdown, 0);

    // Two clicks within 90 ticks delete the current user preset.
    select ("One");
    editor->onDeleteClicked();
    ticks (60);
    editor->onDeleteClicked();
    EXPECT_FALSE (presetDir().getChildFile ("One.hlcp").exists());
    EXPECT_EQ (editor->presetBox.getNumItems(), 16);
}

TEST_F (PresetBar, DeletingSelectsAUserPresetCalledCustom)
{
    addUserPresets ({ "Custom", "Other" });
    select ("Other");
    editor->onDeleteClicked();
    editor->onDeleteClicked();
    EXPECT_EQ (shownText (editor->presetBox), "Custom");
    EXPECT_GE (editor->presetBox.getSelectedId(), 1001);
    editor->onDeleteClicked();
    EXPECT_EQ (editor->deleteButton.getButtonText(), "SURE?");
}

TEST_F (PresetBar, ChoosingABrokenUserFileAppliesNothing)
{
    addUserPresets ({ "Fine" });
    presetDir().getChildFile ("Broken.hlcp").replaceWithText ("<PARAMS><PARAM id=");
    editor->refreshPresetList();
    select ("Fine");
    setParameter ("width", 0.4f);
    select ("Broken");
    EXPECT_EQ (presetName(), "Fine");
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("width")->load(), 0.4f, 1e-6f);

    // The box goes back to the preset that is still current, the one DELETE acts on.
    EXPECT_EQ (shownText (editor->presetBox), "Fine");
    editor->onDeleteClicked();
    EXPECT_EQ (editor->deleteButton.getButtonText(), "SURE?");

    // Stepping goes past the broken item both ways (Broken, Fine are the last two).
    editor->stepPreset (-1);
    EXPECT_EQ (presetName(), "Trance Pluck Wide");
    editor->stepPreset (+1);
    EXPECT_EQ (presetName(), "Fine");
    editor->stepPreset (+1);
    EXPECT_EQ (presetName(), "Init (Neutral)");
    EXPECT_EQ (editor->presetBox.getSelectedId(), 1);
}
