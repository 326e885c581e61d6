// The preset bar, driven through its own handlers and timer ticks.
#include "EditorFixture.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

// The fixture is called PresetBar, like the component, which it reaches as VTX::PresetBar.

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

// The bar on its own, over the processor's preset component, at the size the window
// gives it.
class PresetBar : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        makeBar();
    }

    void TearDown() override
    {
        bar.reset();
        ProcessorFixture::TearDown();
    }

    void makeBar()
    {
        bar.reset();
        bar = std::make_unique<VTX::PresetBar> (processor->presetManager);
        bar->setBounds (24, 84, 772, 32);
    }

    template <typename T = juce::Component>
    T& child (const juce::String& id)
    {
        return findById<T> (*bar, id);
    }

    juce::ComboBox& box() { return child<juce::ComboBox> ("presetBox"); }
    juce::TextEditor& nameEditor() { return child<juce::TextEditor> ("nameEditor"); }
    juce::String saveText() { return child<juce::Button> ("saveButton").getButtonText(); }
    juce::String deleteText() { return child<juce::Button> ("deleteButton").getButtonText(); }

    juce::String presetName() const { return processor->apvts.state.getProperty ("presetName").toString(); }

    void addUserPresets (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            ASSERT_TRUE (processor->presetManager.writeUserPreset (name)) << name;
        bar->refreshPresetList();
    }

    void typeAndSave (const juce::String& text)
    {
        bar->onSaveClicked();
        ASSERT_TRUE (nameEditor().isVisible());
        nameEditor().setText (text, false);
        child<juce::Button> ("saveButton").triggerClick();
        flushParameterCallbacks();
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            bar->tick();
    }

    void select (const juce::String& text)
    {
        for (int i = 0; i < box().getNumItems(); ++i)
            if (box().getItemText (i) == text)
                box().setSelectedItemIndex (i, juce::sendNotificationSync);
    }

    std::unique_ptr<VTX::PresetBar> bar;
};

TEST_F (PresetBar, FactoryListOnAFreshInstance)
{
    auto& box = this->box();
    ASSERT_EQ (box.getNumItems(), 20);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (shownText (box), "Init (Neutral)");
    const auto& factory = VTX::PresetManager::factory();
    for (int i = 0; i < (int) factory.size(); ++i)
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
        {
            EXPECT_EQ (it.getItem().text, "FACTORY");
        }
    }
    EXPECT_EQ (headings, 1);
    EXPECT_EQ (separators, 0);
}

TEST_F (PresetBar, UserPresetsInNaturalOrderUnderAUserHeading)
{
    addUserPresets ({ "pad 9", "Pad 10", "Pad 2" });
    auto& box = this->box();
    const int factoryCount = (int) VTX::PresetManager::factory().size();
    ASSERT_EQ (box.getNumItems(), factoryCount + 3);
    EXPECT_EQ (itemTexts (box).joinIntoString ("|").fromFirstOccurrenceOf (
                   juce::String (VTX::PresetManager::factory().back().name) + "|", false, false),
               "Pad 2|pad 9|Pad 10");
    EXPECT_EQ (box.getItemId (factoryCount), 1001);
    EXPECT_EQ (box.getItemId (factoryCount + 1), 1002);
    EXPECT_EQ (box.getItemId (factoryCount + 2), 1003);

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
        makeBar();
        EXPECT_EQ (box().getSelectedId(), 0);
        EXPECT_EQ (shownText (box()), "Custom");
    }
}

// What the bar does with a save; the names themselves are the preset component's
// rules (UserPresetTests).
TEST_F (PresetBar, SaveFlows)
{
    struct Case { const char* typed; const char* file; const char* name; };
    const Case cases[] = {
        { "Bass Safe",       "Bass Safe (User).hlcp", "Bass Safe (User)" },
        { "  Lead: Big  ",   "Lead Big.hlcp",         "Lead Big" },
        { "My Mix",          "My Mix.hlcp",           "My Mix" },
    };
    for (const auto& c : cases)
    {
        typeAndSave (c.typed);
        EXPECT_TRUE (presetDir().getChildFile (c.file).existsAsFile()) << c.typed;
        EXPECT_EQ (presetName(), c.name);
        EXPECT_EQ (shownText (box()), c.name);
        EXPECT_GE (box().getSelectedId(), 1001);
        EXPECT_FALSE (nameEditor().isVisible());
        EXPECT_EQ (saveText(), "SAVE");
    }
}

TEST_F (PresetBar, EmptyNamesSaveNothingAndCloseTheField)
{
    for (auto* typed : { "", "    ", ": :" })
    {
        typeAndSave (typed);
        EXPECT_FALSE (nameEditor().isVisible());
        EXPECT_EQ (saveText(), "SAVE");
        EXPECT_EQ (presetDir().findChildFiles (juce::File::findFiles, false, "*").size(), 0);
        EXPECT_EQ (presetName(), "Init (Neutral)");
    }
}

TEST_F (PresetBar, SaveOffersTheCurrentUserPresetElseMyPreset)
{
    bar->onSaveClicked();
    EXPECT_EQ (nameEditor().getText(), "My Preset");
    EXPECT_EQ (saveText(), "OK");
    EXPECT_EQ (nameEditor().getBounds(), box().getBounds());
    // A click on OK leaves the focus in the field, which would otherwise close on the
    // mouse-down and turn the click into a fresh SAVE.
    EXPECT_FALSE (child<juce::Button> ("saveButton").getMouseClickGrabsKeyboardFocus());
    bar->hideSaveEditor();

    addUserPresets ({ "Pad 2" });
    select ("Pad 2");
    EXPECT_EQ (presetName(), "Pad 2");
    setParameter ("width", 1.9f);
    bar->onSaveClicked();
    EXPECT_EQ (nameEditor().getText(), "Pad 2");
    bar->commitSave(); // confirming overwrites without asking
    auto xml = juce::parseXML (presetDir().getChildFile ("Pad 2.hlcp"));
    ASSERT_NE (xml, nullptr);
    bool found = false;
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "width")
            found = std::abs (child->getDoubleAttribute ("value") - 1.9) < 1e-5;
    EXPECT_TRUE (found);
}

// Tests run as root, so no folder is ever read-only for them: the writes fail for a
// missing preset folder and for a folder standing where the file should be.
TEST_F (PresetBar, AFailedWriteChangesNothingAndIsShownOnSave)
{
    struct Case { const char* what; std::function<void (const juce::File&)> breakFolder; };
    const Case cases[] = {
        { "the preset folder is gone", [] (const juce::File& dir) { dir.deleteRecursively(); } },
        { "a folder where the file should be", [] (const juce::File& dir) { dir.getChildFile ("Lost.hlcp").createDirectory(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presetDir().createDirectory();
        addUserPresets ({ "Keep" });
        select ("Keep");
        c.breakFolder (presetDir());
        const auto itemsBefore = itemTexts (box());

        typeAndSave ("Lost");
        EXPECT_EQ (presetName(), "Keep");
        EXPECT_EQ (itemTexts (box()), itemsBefore);
        EXPECT_EQ (shownText (box()), "Keep");
        EXPECT_FALSE (nameEditor().isVisible());
        EXPECT_FALSE (presetDir().getChildFile ("Lost.hlcp").existsAsFile());

        // Shown on SAVE for 45 ticks, then SAVE again.
        EXPECT_EQ (saveText(), VTX::PresetBar::saveFailedText);
        EXPECT_EQ (bar->saveFailedTicksLeft(), 45);
        ticks (44);
        EXPECT_EQ (saveText(), VTX::PresetBar::saveFailedText);
        ticks (1);
        EXPECT_EQ (saveText(), "SAVE");

        // SAVE during the failure text opens the field at once, and the countdown no
        // longer touches the button.
        typeAndSave ("Lost");
        bar->onSaveClicked();
        EXPECT_EQ (saveText(), "OK");
        ticks (45);
        EXPECT_EQ (saveText(), "OK");
        bar->hideSaveEditor();
        presetDir().deleteRecursively();
    }

    // The text fits its 72 pixel button in the look's button font (13 px bold, kerning
    // 0.05), which would otherwise end it in an ellipsis.
    const auto width = VTX::makeFont (13.0f, true, 0.05f).getStringWidthFloat (VTX::PresetBar::saveFailedText);
    EXPECT_LT (width, 72.0f - 2 * 8.0f) << width;
}

TEST_F (PresetBar, SteppingWrapsBothWaysAndApplies)
{
    addUserPresets ({ "Zed" });
    auto& box = this->box();

    bar->stepPreset (+1); // Init -> Master Gentle Width
    EXPECT_EQ (presetName(), "Master Gentle Width");
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("width")->load(), 1.15f, 1e-5f);

    bar->stepPreset (-1);
    bar->stepPreset (-1); // first factory preset -> last item
    EXPECT_EQ (shownText (box), "Zed");
    EXPECT_EQ (presetName(), "Zed");

    bar->stepPreset (+1); // last item -> first factory preset
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (presetName(), "Init (Neutral)");

    // From "Custom": "<" goes to the last item, ">" to the first factory preset.
    processor->apvts.state.setProperty ("presetName", "Custom", nullptr);
    bar->selectCurrentPresetInBox();
    EXPECT_EQ (shownText (box), "Custom");
    bar->stepPreset (-1);
    EXPECT_EQ (presetName(), "Zed");
    processor->apvts.state.setProperty ("presetName", "Custom", nullptr);
    bar->selectCurrentPresetInBox();
    bar->stepPreset (+1);
    EXPECT_EQ (box.getSelectedId(), 1);
}

TEST_F (PresetBar, DeleteStateMachine)
{
    auto& del = child<juce::Button> ("deleteButton");

    // A factory preset is current: refused for 45 ticks, nothing deleted.
    bar->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "USER ONLY");
    EXPECT_EQ (bar->deleteTicksLeft(), 45);
    ticks (44);
    EXPECT_EQ (del.getButtonText(), "USER ONLY");
    ticks (1);
    EXPECT_EQ (del.getButtonText(), "DELETE");

    addUserPresets ({ "One", "Two" });
    select ("One");

    // Armed, then left alone for 90 ticks: disarmed, and the next click asks again.
    bar->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "SURE?");
    EXPECT_TRUE (bar->isDeleteArmed());
    ticks (90);
    EXPECT_FALSE (bar->isDeleteArmed());
    EXPECT_EQ (del.getButtonText(), "DELETE");
    bar->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "SURE?");

    // The current preset changes under a pending "SURE?" without the box (a restored
    // state): the click asks about the new one instead of deleting it.
    processor->apvts.state.setProperty ("presetName", "Two", nullptr);
    bar->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "SURE?");
    EXPECT_TRUE (presetDir().getChildFile ("Two.hlcp").exists());
    processor->apvts.state.setProperty ("presetName", "One", nullptr);
    bar->onDeleteClicked();
    EXPECT_EQ (del.getButtonText(), "SURE?");
    EXPECT_TRUE (presetDir().getChildFile ("One.hlcp").exists());

    // Armed on One, then Two is chosen in the box: the confirming click deletes Two.
    select ("Two");
    EXPECT_TRUE (bar->isDeleteArmed());
    bar->onDeleteClicked();
    EXPECT_FALSE (presetDir().getChildFile ("Two.hlcp").exists());
    EXPECT_TRUE (presetDir().getChildFile ("One.hlcp").exists());
    EXPECT_EQ (presetName(), "");
    EXPECT_EQ (shownText (box()), "Custom");
    EXPECT_FALSE (itemTexts (box()).contains ("Two"));
    EXPECT_EQ (del.getButtonText(), "DELETE");
    EXPECT_EQ (bar->deleteTicksLeft(), 0);

    // Two clicks within 90 ticks delete the current user preset.
    select ("One");
    bar->onDeleteClicked();
    ticks (60);
    bar->onDeleteClicked();
    EXPECT_FALSE (presetDir().getChildFile ("One.hlcp").exists());
    EXPECT_EQ (box().getNumItems(), 20);
}

// A preset or a project the host loads while the window is open: the box follows the
// current preset's name at the next tick, a user preset saved meanwhile by another
// window included, and "<" and ">" step from there.
TEST_F (PresetBar, TheBoxFollowsAPresetTheHostLoads)
{
    processor->presetManager.applyFactoryPreset (13);
    ticks (1);
    EXPECT_EQ (shownText (box()), processor->presetManager.factoryPresetNames()[13]);
    bar->stepPreset (1);
    EXPECT_EQ (shownText (box()), processor->presetManager.factoryPresetNames()[14]);

    // Saved by another instance's window, then restored here by the host.
    ASSERT_TRUE (processor->presetManager.writeUserPreset ("From Elsewhere"));
    processor->apvts.state.setProperty ("presetName", "From Elsewhere", nullptr);
    ticks (1);
    EXPECT_EQ (shownText (box()), "From Elsewhere");
    EXPECT_GE (box().getSelectedId(), 1001);

    processor->apvts.state.setProperty ("presetName", "", nullptr);
    ticks (1);
    EXPECT_EQ (box().getSelectedId(), 0);
    EXPECT_EQ (shownText (box()), "Custom");
}

// "Custom" and "Init" are ordinary names for user presets: the placeholder for "no
// preset" is told apart by the state (an empty name), never by its text.
TEST_F (PresetBar, UserPresetsNamedLikeThePlaceholdersAreOrdinaryPresets)
{
    addUserPresets ({ "Custom", "Init", "Other" });
    const auto customFile = presetDir().getChildFile ("Custom.hlcp").loadFileAsString();

    // Deleting the current preset leaves none current, not the file called Custom.
    select ("Other");
    bar->onDeleteClicked();
    bar->onDeleteClicked();
    EXPECT_EQ (presetName(), "");
    EXPECT_EQ (shownText (box()), "Custom");
    EXPECT_EQ (box().getSelectedId(), 0);
    bar->onDeleteClicked();
    EXPECT_EQ (deleteText(), "USER ONLY");
    bar->onSaveClicked();
    EXPECT_EQ (nameEditor().getText(), "My Preset");
    bar->hideSaveEditor();

    // A state without a name: no preset current, whatever the folder holds.
    processor->apvts.state.removeProperty ("presetName", nullptr);
    bar->refreshPresetList();
    EXPECT_EQ (box().getSelectedId(), 0);
    bar->onSaveClicked();
    EXPECT_EQ (nameEditor().getText(), "My Preset");
    bar->hideSaveEditor();

    // Chosen in the box, each is current with its own values, and deletable.
    for (const char* name : { "Custom", "Init" })
    {
        SCOPED_TRACE (name);
        select (name);
        EXPECT_EQ (presetName(), name);
        EXPECT_GE (box().getSelectedId(), 1001);
        bar->onDeleteClicked();
        EXPECT_EQ (deleteText(), "SURE?");
        ticks (VTX::PresetBar::deleteConfirmTicks + 1); // let the question lapse
    }
    EXPECT_EQ (presetDir().getChildFile ("Custom.hlcp").loadFileAsString(), customFile);
}

// A new preset under the box's own text for "no preset" is refused: the field stays
// open on the name for another one, nothing is written. Overwriting a user preset
// that already has that name is an ordinary save.
TEST_F (PresetBar, SavingANewPresetAsCustomAsksForAnotherName)
{
    bar->onSaveClicked();
    nameEditor().setText ("Custom", false);
    bar->onSaveClicked();
    EXPECT_FALSE (presetDir().getChildFile ("Custom.hlcp").exists());
    EXPECT_TRUE (nameEditor().isVisible());
    EXPECT_EQ (nameEditor().getText(), "Custom");
    EXPECT_EQ (presetName(), "Init (Neutral)");

    nameEditor().setText ("Custom Wide", false);
    bar->onSaveClicked();
    EXPECT_TRUE (presetDir().getChildFile ("Custom Wide.hlcp").existsAsFile());
    EXPECT_FALSE (nameEditor().isVisible());

    addUserPresets ({ "Custom" });
    select ("Custom");
    bar->onSaveClicked();
    EXPECT_EQ (nameEditor().getText(), "Custom");
    bar->onSaveClicked();
    EXPECT_FALSE (nameEditor().isVisible());
    EXPECT_EQ (presetName(), "Custom");
}

TEST_F (PresetBar, ChoosingABrokenUserFileAppliesNothing)
{
    addUserPresets ({ "Fine" });
    presetDir().getChildFile ("Broken.hlcp").replaceWithText ("<PARAMS><PARAM id=");
    bar->refreshPresetList();
    select ("Fine");
    setParameter ("width", 0.4f);
    select ("Broken");
    EXPECT_EQ (presetName(), "Fine");
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("width")->load(), 0.4f, 1e-6f);

    // The box goes back to the preset that is still current, the one DELETE acts on.
    EXPECT_EQ (shownText (box()), "Fine");
    bar->onDeleteClicked();
    EXPECT_EQ (deleteText(), "SURE?");

    // Stepping goes past the broken item both ways (Broken, Fine are the last two).
    bar->stepPreset (-1);
    EXPECT_EQ (presetName(), VTX::PresetManager::factory().back().name);
    bar->stepPreset (+1);
    EXPECT_EQ (presetName(), "Fine");
    bar->stepPreset (+1);
    EXPECT_EQ (presetName(), "Init (Neutral)");
    EXPECT_EQ (box().getSelectedId(), 1);
}

// A folder of broken files: a step reads the folder once however many it passes over,
// lands on the first item that loads and says how many it skipped.
TEST_F (PresetBar, AStepPassesOverBrokenFilesWithOneReadingOfTheFolder)
{
    constexpr int broken = 300;
    for (int i = 0; i < broken; ++i)
        presetDir().getChildFile ("b" + juce::String (i) + ".hlcp").replaceWithText ("<broken\n");
    setParameter ("width", 1.9f);
    addUserPresets ({ "Zed" }); // listed after every b<i>
    auto& presets = processor->presetManager;
    auto& note = child<juce::Label> ("skippedNote");

    struct Step { const char* from; int delta; const char* lands; float width; int listings; int skipped; };
    const auto& lastFactory = VTX::PresetManager::factory().back();
    const float lastWidth = lastFactory.valueOf (VTX::Param::width);
    const Step steps[] = {
        { lastFactory.name,    +1, "Zed",               1.9f, 1, broken },
        { "Zed",               -1, lastFactory.name,    lastWidth, 1, broken },
        { "Init (Neutral)",    -1, "Zed",               1.9f, 1, 0 },
        { "Zed",               +1, "Init (Neutral)",    1.0f, 0, 0 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.from) + (s.delta < 0 ? " <" : " >"));
        select (s.from);
        setParameter ("width", 0.5f);
        const int before = presets.folderListings();
        bar->stepPreset (s.delta);
        EXPECT_EQ (presets.folderListings() - before, s.listings);
        EXPECT_EQ (presetName(), s.lands);
        EXPECT_EQ (shownText (box()), s.lands);
        EXPECT_NEAR (processor->apvts.getRawParameterValue ("width")->load(), s.width, 1e-5f);
        EXPECT_EQ (note.isVisible(), s.skipped > 0);
        if (s.skipped > 0)
        {
            EXPECT_EQ (note.getText(), VTX::PresetBar::skippedNoteText (s.skipped));
        }
    }

    // Shown for 45 ticks after the step that skipped, over the box's right end.
    select (lastFactory.name);
    bar->stepPreset (+1);
    EXPECT_TRUE (box().getBounds().contains (note.getBounds()));
    EXPECT_EQ (bar->skippedNoteTicksLeft(), 45);
    ticks (44);
    EXPECT_TRUE (note.isVisible());
    ticks (1);
    EXPECT_FALSE (note.isVisible());

    // The note for the most files a folder would plausibly hold fits beside the box's
    // arrow, in the look's label font.
    const auto width = VTX::makeFont (12.0f, true, 0.12f).getStringWidthFloat (VTX::PresetBar::skippedNoteText (99999));
    EXPECT_LT (width, (float) box().getWidth() / 2.0f) << width;
}

// A front end with only unreadable user presets (no factory list): a step tries each
// once, changes nothing and says so.
TEST (PresetBarStep, NothingReadableAnywhereChangesNothingAndSaysSo)
{
    struct OnlyBroken : VTX::PresetFrontEnd
    {
        juce::StringArray factoryPresetNames() const override { return {}; }
        juce::StringArray userPresetNames() const override { return { "a", "b", "c" }; }
        juce::String currentPresetName() const override { return "b"; }
        bool currentPresetIsModified() const override { return false; }
        void applyFactoryPreset (int) override { ADD_FAILURE(); }
        bool loadUserPreset (const juce::String&) override { return false; }
        int loadFirstReadableUserPreset (const juce::StringArray& names) override
        {
            tried.add (names.joinIntoString (","));
            return -1;
        }
        bool userPresetExists (const juce::String&) const override { return true; }
        juce::String nameToOfferForSaving() const override { return "b"; }
        VTX::PresetSaveResult saveUserPreset (const juce::String&) override { return {}; }
        bool deleteUserPreset (const juce::String&) override { return false; }

        juce::StringArray tried;
    } presets;

    VTX::PresetBar bar (presets);
    bar.setBounds (0, 0, 772, 32);
    auto& box = findById<juce::ComboBox> (bar, "presetBox");
    ASSERT_EQ (box.getText(), "b");

    bar.stepPreset (+1);
    bar.stepPreset (-1);
    EXPECT_EQ (presets.tried, juce::StringArray ({ "c,a,b", "a,c,b" }));
    EXPECT_EQ (box.getText(), "b");
    EXPECT_EQ (findById<juce::Label> (bar, "skippedNote").getText(), VTX::PresetBar::skippedNoteText (3));
}

namespace
{
// Files are made from raw bytes: a name that is not UTF-8 cannot pass through
// juce::File at all.
void writeRawFile (const juce::File& folder, const std::string& fileName, float width)
{
    std::ofstream out (folder.getFullPathName().toStdString() + "/" + fileName, std::ios::binary);
    out << "<PARAMS><PARAM id=\"width\" value=\"" << width << "\"/></PARAMS>";
}

bool rawFileExists (const juce::File& folder, const std::string& fileName)
{
    return std::ifstream (folder.getFullPathName().toStdString() + "/" + fileName).good();
}
} // namespace

// Two files whose names the legal-name rule, or a lossy decoding, would make one: each
// listed item reaches its own file, a file that cannot be listed faithfully is not
// listed, and DELETE on a factory item never touches a user file.
TEST_F (PresetBar, TwinNamesEachReachTheirOwnFile)
{
    struct File { std::string name; float width; const char* item; }; // item: nullptr when not listed
    struct Case { const char* what; File deleted, twin; };
    const std::string longName (200, 'n'), prefix (128, 'n');
    const Case cases[] = {
        { "illegal character", { "Lead: Big.hlcp", 1.9f, "Lead: Big" }, { "Lead Big.hlcp", 0.2f, "Lead Big" } },
        { "over-long name", { longName + ".hlcp", 1.9f, longName.c_str() }, { prefix + ".hlcp", 0.2f, prefix.c_str() } },
        { "invalid UTF-8", { "BadUtf.hlcp", 0.2f, "BadUtf" }, { "Bad\xff\xfeUtf.hlcp", 1.9f, nullptr } },
        { "factory name", { "Init (Neutral).hlcp", 1.9f, nullptr }, { "Other.hlcp", 0.2f, "Other" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        presetDir().deleteRecursively();
        presetDir().createDirectory();
        writeRawFile (presetDir(), c.deleted.name, c.deleted.width);
        writeRawFile (presetDir(), c.twin.name, c.twin.width);
        processor->presetManager.applyFactoryPreset (0);
        bar->refreshPresetList();

        // Listed: exactly the faithful, non-factory names, each once.
        juce::StringArray expectedUser;
        for (const auto* f : { &c.deleted, &c.twin })
            if (f->item != nullptr)
                expectedUser.add (f->item);
        expectedUser.sortNatural();
        const auto items = itemTexts (box());
        const int factoryCount = (int) VTX::PresetManager::factory().size();
        EXPECT_EQ (items.size(), factoryCount + expectedUser.size());
        juce::StringArray user;
        for (int i = factoryCount; i < items.size(); ++i)
            user.add (items[i]);
        EXPECT_EQ (user, expectedUser);
        EXPECT_EQ (std::count (items.begin(), items.end(), juce::String ("Init (Neutral)")), 1);

        // Choosing an item applies its own file.
        for (const auto* f : { &c.deleted, &c.twin })
        {
            if (f->item == nullptr)
                continue;
            setParameter ("width", 0.7f);
            select (f->item);
            EXPECT_EQ (presetName(), f->item);
            EXPECT_NEAR (processor->apvts.getRawParameterValue ("width")->load(), f->width, 1e-5f) << f->item;
        }

        // DELETE, SURE? on the item: its file goes, the twin stays. On the factory
        // item: refused, both files stay.
        select ("Master Gentle Width");
        setParameter ("width", 0.7f);
        select (c.deleted.item != nullptr ? c.deleted.item : "Init (Neutral)");
        EXPECT_NEAR (processor->apvts.getRawParameterValue ("width")->load(), c.deleted.item != nullptr ? c.deleted.width : 1.0f, 1e-5f);
        bar->onDeleteClicked();
        bar->onDeleteClicked();
        EXPECT_EQ (rawFileExists (presetDir(), c.deleted.name), c.deleted.item == nullptr);
        EXPECT_TRUE (rawFileExists (presetDir(), c.twin.name));
        EXPECT_EQ (deleteText(), c.deleted.item != nullptr ? "DELETE" : "USER ONLY");
        EXPECT_EQ (presetName(), c.deleted.item != nullptr ? "" : "Init (Neutral)");
        ticks (VTX::PresetBar::deleteRefusedTicks);
    }
}

// The mark: after the preset's name as soon as a sound parameter differs from what it
// set (a factory preset's row, a user preset's file), gone when they match again and
// at once when another preset is chosen; never on "Custom"; SAVE offers the name
// without it; the host's saving the state keeps the name and the values.
TEST_F (PresetBar, MarksTheNameWhileTheSoundDiffersFromThePreset)
{
    const auto edit = [&] (const char* id, float v) {
        auto& p = *processor->apvts.getParameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (v));
        p.endChangeGesture();
        ticks (1);
    };

    select ("Bass Safe");
    edit ("width", 0.9f);
    EXPECT_EQ (bar->shownText(), "Bass Safe *");
    EXPECT_EQ (presetName(), "Bass Safe");
    edit ("monoCheck", 1.0f); // monitoring: not compared
    edit ("bypass", 1.0f);
    edit ("width", 0.6f);
    EXPECT_EQ (bar->shownText(), "Bass Safe");
    edit ("slope", 1.0f);
    EXPECT_EQ (bar->shownText(), "Bass Safe *");
    processor->edits.undo();
    ticks (1);
    EXPECT_EQ (bar->shownText(), "Bass Safe");

    // A user preset: compared with what its file gave, though the file changes later.
    edit ("air", 0.25f);
    typeAndSave ("Mine");
    EXPECT_EQ (bar->shownText(), "Mine");
    edit ("air", 0.5f);
    EXPECT_EQ (bar->shownText(), "Mine *");
    bar->onSaveClicked();
    EXPECT_EQ (nameEditor().getText(), "Mine");
    bar->hideSaveEditor();
    ASSERT_TRUE (processor->presetManager.listedUserPresetFile ("Mine").replaceWithText (
        "<PARAMS><PARAM id=\"air\" value=\"0.5\"/></PARAMS>"));
    ticks (1);
    EXPECT_EQ (bar->shownText(), "Mine *");

    // Choosing a preset shows it unmarked at once, before any tick.
    select ("Subtle Air");
    EXPECT_EQ (bar->shownText(), "Subtle Air");
    select ("Mine");
    EXPECT_EQ (bar->shownText(), "Mine");
    EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue ("air")->load(), 0.5f);

    edit ("width", 1.9f);
    EXPECT_EQ (bar->shownText(), "Mine *");
    bar->onDeleteClicked();
    bar->onDeleteClicked();
    ticks (1);
    EXPECT_EQ (bar->shownText(), "Custom");
}
