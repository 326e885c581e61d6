// User preset files: the folder, the file names, the list, write, read and apply, delete.
#include "StateTestSupport.h"
#include "state/XmlInput.h"
#include "../support/ConfigHome.h"
#include "../support/TempFolder.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

using namespace VTX;
using namespace VTX::test;
using VTX::test::ScopedConfigHome;

namespace
{
// Puts the children between the root's tags as they stand, with no escaping and no line break
// added, so each child must be finished XML that ends its own line, as paramLine's result does.
// For ("PARAMS", paramLine ("width", "0.5")) the result is four lines: declaration, opening tag,
// one PARAM element, closing tag.
std::string presetDocument (const juce::String& root, const juce::String& children)
{
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n" + children + "</" + root + ">\n").toStdString();
}

// The value is text and not a float, so that a file can hold what no float prints as: "abc", " 150
// Hz", "1e9999999999".
juce::String paramLine (const char* id, const juce::String& valueText)
{
    return juce::String ("  <PARAM id=\"") + id + "\" value=\"" + valueText + "\"/>\n";
}

// ` a0="" a1="" ...`: `count` attributes, each with a name of its own.
juce::String distinctAttributes (int count)
{
    std::string text; // juce::String copies itself on every append
    // XML forbids two attributes of one name on an element. The running index keeps the document
    // well-formed, so a refusal can only come from the number of attributes.
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string (i) + "=\"\"";
    return text;
}
} // namespace

// Gives each test a processor of its own, with parameters at their defaults, and an empty preset
// folder. The members are built before SetUp runs, so the processor has already picked its folder
// when SetUp checks where that is and empties it. Nothing is cleaned up after a test: its files
// stay until the next SetUp, and anything made outside the folder is the test's own to remove.
class UserPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test main points XDG_CONFIG_HOME at a temporary folder of this process;
        // never empty a preset folder anywhere else.
        const char* config = std::getenv ("XDG_CONFIG_HOME");
        // The order matters: a failed ASSERT leaves SetUp at once, before the recursive delete
        // below, and googletest then skips the test body. The first two checks tie the variable to
        // the temporary directory, the third ties the preset folder to the variable.
        ASSERT_NE (config, nullptr);
        const juce::File configHome (config);
        ASSERT_TRUE (configHome.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
        ASSERT_TRUE (dir.isAChildOf (configHome));
        // The folder exists by now and may hold files of the previous test, so it is removed whole
        // and made again. Tests can then compare its complete contents.
        ASSERT_TRUE (dir.deleteRecursively());
        ASSERT_TRUE (dir.createDirectory());
    }

    // Takes raw bytes, so a test can write Latin-1, UTF-16 with its zero bytes, or a byte-order
    // mark without any conversion.
    void writeFile (const juce::String& fileName, const std::string& bytes)
    {
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE (dir.getChildFile (fileName).replaceWithData (bytes.data(), bytes.size()));
    }

    // Folders are included as well as files, so a temporary or backup entry left behind by a write
    // shows up whatever its kind.
    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        // The file system promises no order for directory entries. Sorting makes the array
        // comparable with a fixed list; the false makes the sort case-sensitive.
        names.sort (false);
        return names;
    }

    // Must stay the first member: the two references below bind to objects inside it, and members
    // are initialised in the order of declaration.
    WidenerProcessor p;
    PresetManager& presets = p.presetManager;
    const juce::File& dir = p.presetManager.presetDir;
};

TEST (UserPresetFolder, FollowsXdgConfigHome)
{
    const auto temp = VTX::test::makeTempFolder ("halcyra-xdg");
    // The expected fallback is asked of the framework while the variable is unset, so the test
    // does not depend on the home folder of the machine it runs on. The lambda ends the scope
    // object's life right after this one query.
    const auto frameworkFolder = [] {
        ScopedConfigHome none (nullptr);
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }();

    // A null xdg stands for an unset variable, which is a different case from an empty one; both
    // must lead to the framework's folder.
    struct Case { const char* what; const char* xdg; juce::File configHome; };
    const Case cases[] = {
        { "absolute", temp.getFullPathName().toRawUTF8(), temp },
        { "unset", nullptr, frameworkFolder },
        { "empty", "", frameworkFolder },
        { "relative (ignored, as the XDG rule says)", "relative/config", frameworkFolder },
    };
    for (const auto& c : cases)
    {
        // The variable changes from case to case within one process, so defaultPresetDir has to
        // look at it on each call; a folder remembered from the first call would fail the later
        // rows.
        ScopedConfigHome scope (c.xdg);
        EXPECT_EQ (PresetManager::defaultPresetDir(), c.configHome.getChildFile ("Veltrax/Halcyra/Presets")) << c.what;
    }

    // A new processor creates the folder, parents included.
    {
        // Declared before the processor, so the variable is set when the constructor picks the
        // folder and the processor is destroyed first.
        ScopedConfigHome scope (temp.getFullPathName().toRawUTF8());
        WidenerProcessor p;
        EXPECT_EQ (p.presetManager.presetDir, temp.getChildFile ("Veltrax/Halcyra/Presets"));
        EXPECT_TRUE (p.presetManager.presetDir.isDirectory());
    }
    temp.deleteRecursively();
}

TEST (UserPresetFolder, AFolderThatCannotBeCreatedOnlyMakesWritesFail)
{
    // getNonexistentChildFile picks a name that is not in use, so no file of a parallel run is
    // overwritten.
    const auto blocker = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("halcyra-blocker", ".txt", false);
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder would have to be"));

    WidenerProcessor p;
    // A second manager on the same parameter state, with a folder whose parent is a regular file.
    // No directory can be made below a file, so creating it must fail, and the constructor has to
    // live with that.
    PresetManager presets (p.apvts, blocker.getChildFile ("Presets"));
    EXPECT_FALSE (presets.presetDir.exists());
    EXPECT_FALSE (presets.writeUserPreset ("Anything"));
    EXPECT_TRUE (presets.userPresetNames().isEmpty());
    // A load that finds nothing leaves the current name alone, here still the one a new processor
    // starts with.
    presets.loadUserPreset ("Anything");
    EXPECT_EQ (presetName (p), "Init (Neutral)");
    // Factory presets do not come from the folder, so they go on working without it.
    presets.applyFactoryPreset (3);
    EXPECT_EQ (presetName (p), "Bass Safe");
    blocker.deleteFile();
}

// Follows one sound through save, reset and load. The switches are covered from both sides:
// monoCheck is on in the file and must not be switched on by the load, delta is switched on after
// the save and must not be switched off by it.
TEST_F (UserPresets, RoundTripRestoresSoundAndBypassButNeverTheMonitoringSwitches)
{
    const std::pair<const char*, float> saved[] = {
        { "monoFreq", 250.0f }, { "slope", 2.0f }, { "width", 1.35f }, { "air", 0.6f }, { "output", -4.5f }, { "bypass", 1.0f },
    };
    for (auto [id, v] : saved)
        set (p, id, v);
    set (p, "monoCheck", 1.0f);
    // A name that no preset has, to show that writing neither stores it in the file nor replaces
    // it with "Round Trip".
    p.apvts.state.setProperty ("presetName", "Whatever", nullptr);

    ASSERT_TRUE (presets.writeUserPreset ("Round Trip"));
    EXPECT_TRUE (presets.userPresetExists ("Round Trip"));
    EXPECT_EQ (presetName (p), "Whatever"); // writing leaves the name to the caller

    // The file: the tree without "presetName", all eight parameters with live values.
    const auto file = dir.getChildFile ("Round Trip.hlcp");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // One line each for the declaration, the opening tag, the eight parameters and the closing tag
    // makes 11, so more than 9 shows that the file has one element per line and is readable in a
    // text editor.
    EXPECT_GT (juce::StringArray::fromLines (text).size(), 9);
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_FALSE (xml->hasAttribute ("presetName"));
    EXPECT_EQ (xml->getNumChildElements(), (int) parameterIds.size());
    // The switch is in the file with its live value. That it stays off after the load below is
    // therefore the work of the loading side, not of a gap in the file.
    EXPECT_EQ (xml->getChildByAttribute ("id", "monoCheck")->getDoubleAttribute ("value"), 1.0);

    // None of the saved values is 0, so a parameter that the load missed would keep a value that
    // the comparison rejects.
    for (auto id : parameterIds)
        set (p, id, 0.0f);
    set (p, "delta", 1.0f);
    // Created after the resets, so that it records what the load does and not the changes made by
    // set.
    HostRecorder host (p);

    presets.loadUserPreset ("Round Trip");

    for (auto [id, v] : saved)
        EXPECT_NEAR (value (p, id), v, 1e-4f) << id;
    EXPECT_EQ (value (p, "monoCheck"), 0.0f);
    EXPECT_EQ (value (p, "delta"), 1.0f);
    EXPECT_EQ (presetName (p), "Round Trip");

    // One gesture per applied parameter, in file order, none for the switches.
    juce::StringArray touched;
    // Events carry the parameter's index in the processor, which is mapped back to its ID here.
    // The comparison below takes order and repeats into account, so a second gesture on one
    // parameter would fail it too.
    for (const auto& e : host.events)
        if (e.kind == 'b')
            touched.add (dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[e.index])->getParameterID());
    EXPECT_EQ (touched, sortedIdsOfKind ({ ParameterKind::sound, ParameterKind::bypass }));
}

// Nothing is changed before the save, so the file holds the defaults of a new processor.
TEST_F (UserPresets, TheDefaultsLoadBackExactly)
{
    ASSERT_TRUE (presets.writeUserPreset ("Plain"));
    for (auto id : parameterIds)
        set (p, id, 1.0f);
    presets.loadUserPreset ("Plain");
    // EXPECT_EQ and not EXPECT_NEAR: a default has to survive the way through the file's text and
    // the parameter's range without any rounding.
    for (auto id : idsOfKind ({ ParameterKind::sound, ParameterKind::bypass }))
        EXPECT_EQ (value (p, id), params::info (*params::find (id)).defaultValue) << id;
}

// Each row is a file that a user could have edited or another program could have written. A value
// out of range is moved to the nearest end and not refused, text without a number counts as 0, and
// elements that cannot be used are passed over while the rest of the file still applies.
TEST_F (UserPresets, HandWrittenFilesApplyWhatTheyName)
{
    struct Case
    {
        const char* what;
        std::string content; // the file's bytes
        std::vector<std::pair<const char*, float>> expected; // all others keep their value
    };
    // Some rows traced: monoFreq 1000 ends at the upper limit, 500; " 150 Hz" is read as far as
    // the number goes, 150; of the widths 0.2 and 1.9 the last one stays. In the attribute row, id
    // and value plus a0 to a13 make 16, the most that is still accepted; the 17 of the next test
    // are refused.
    const Case cases[] = {
        { "only width", presetDocument ("PARAMS", paramLine ("width", "0.5")), { { "width", 0.5f } } },
        { "another root and other child tags", presetDocument ("Preset", "  <P id=\"air\" value=\"0.3\"/>\n"), { { "air", 0.3f } } },
        { "monoFreq 1000 is 500 Hz", presetDocument ("PARAMS", paramLine ("monoFreq", "1000")), { { "monoFreq", 500.0f } } },
        { "slope 7 is 48 dB/oct", presetDocument ("PARAMS", paramLine ("slope", "7")), { { "slope", 2.0f } } },
        { "non-numeric output is 0 dB", presetDocument ("PARAMS", paramLine ("output", "abc")), { { "output", 0.0f } } },
        { "nan is 0", presetDocument ("PARAMS", paramLine ("width", "nan") + paramLine ("output", "NaN")), { { "width", 0.0f }, { "output", 0.0f } } },
        { "huge values go to the ends", presetDocument ("PARAMS", paramLine ("width", "1e39") + paramLine ("output", "-1e300") + paramLine ("air", "inf")),
          { { "width", 2.0f }, { "output", -12.0f }, { "air", 1.0f } } },
        { "exponents beyond any range go to the ends",
          presetDocument ("PARAMS", paramLine ("width", "1e9999999999") + paramLine ("output", "-1e9999999999") + paramLine ("air", "1e-9999999999")),
          { { "width", 2.0f }, { "output", -12.0f }, { "air", 0.0f } } },
        { "the leading number", presetDocument ("PARAMS", paramLine ("monoFreq", " 150 Hz")), { { "monoFreq", 150.0f } } },
        { "elements without id or value, unknown ids and the switches are skipped",
          presetDocument ("PARAMS", "  <PARAM value=\"1\"/>\n  <PARAM id=\"width\"/>\n" + paramLine ("unknown", "1") + paramLine ("monoCheck", "1")
                                        + paramLine ("delta", "1") + paramLine ("bypass", "1") + paramLine ("air", "0.7")),
          { { "bypass", 1.0f }, { "air", 0.7f } } },
        { "later elements win", presetDocument ("PARAMS", paramLine ("width", "0.2") + paramLine ("width", "1.9")), { { "width", 1.9f } } },
        { "a UTF-8 byte-order mark", "\xef\xbb\xbf" + presetDocument ("PARAMS", paramLine ("width", "0.4")), { { "width", 0.4f } } },
        { "Latin-1 bytes in a comment", "<PARAMS><!-- Caf\xe9 -->" + paramLine ("width", "0.6").toStdString() + "</PARAMS>", { { "width", 0.6f } } },
        { "UTF-16 with a byte-order mark", [] {
              const auto text = presetDocument ("PARAMS", paramLine ("width", "0.7"));
              // The bytes FF FE announce little-endian UTF-16, where an ASCII character is its own
              // byte followed by a zero byte. The loop depends on the text being pure ASCII. The
              // declaration inside still says UTF-8, so the mark has to win over it.
              std::string bytes = "\xff\xfe";
              for (char ch : text)
                  bytes += std::string { ch, '\0' };
              return bytes;
          }(), { { "width", 0.7f } } },
        { "the largest file (64 KiB, nearly all of it a comment)", [] {
              const auto element = paramLine ("width", "0.8").toStdString();
              // The frame is the whole document with an empty comment, 58 bytes here. Filling the
              // comment with the limit minus 58, which is 65478 characters, gives a file of
              // exactly 65536 bytes.
              const std::string frame = "<PARAMS><!---->" + element + "</PARAMS>";
              return "<PARAMS><!--" + std::string (maxXmlDocumentBytes - frame.size(), 'x') + "-->" + element + "</PARAMS>";
          }(), { { "width", 0.8f } } },
        { "16 attributes on an element", presetDocument ("PARAMS", "  <PARAM id=\"width\" value=\"0.9\"" + distinctAttributes (14) + "/>\n"),
          { { "width", 0.9f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from the same values, so nothing that an earlier file applied can pass
        // for the work of this one.
        for (auto id : parameterIds)
            set (p, id, 0.0f);
        // No file in the table asks for a width of 1.1.
        set (p, "width", 1.1f);
        p.apvts.state.setProperty ("presetName", "Before", nullptr);

        // A parameter that files of earlier releases do not hold takes its default when
        // the file does not name it.
        std::map<std::string, float> expected;
        // Taken after the resets and before the load. Current values are read back instead of
        // assuming 0, because set may have landed on the end of a parameter's range.
        for (const auto& row : params::all())
            expected[row.id] = row.defaultWhenUnnamed && params::appliedFromPresets (row.param) ? row.defaultValue : value (p, row.id);
        // Must follow the loop above: what the file names replaces both the default and the kept
        // value.
        for (auto [id, v] : c.expected)
            expected[id] = v;

        // The same file name is used for every case, so each load has to read the file again.
        writeFile ("Hand.hlcp", c.content);
        presets.loadUserPreset ("Hand");

        for (auto id : parameterIds)
            EXPECT_NEAR (value (p, id), expected[id], 1e-4f) << id;
        EXPECT_EQ (presetName (p), "Hand");
    }
}

// Loading is all or nothing: a file that is refused leaves parameters, preset name and host
// untouched, even when a usable width element stands in front of the part that is refused.
TEST_F (UserPresets, FilesThatCannotBeReadChangeNothing)
{
    // make gets a path where nothing exists and may put a file, a folder, a pipe or a link there,
    // or leave it empty.
    struct Case { const char* what; std::function<void (const juce::File&)> make; };
    const Case cases[] = {
        { "missing", [] (const juce::File&) {} },
        { "empty", [] (const juce::File& f) { f.create(); } },
        { "only a UTF-8 byte-order mark", [] (const juce::File& f) { f.replaceWithData ("\xef\xbb\xbf", 3); } },
        { "not XML", [] (const juce::File& f) { f.replaceWithText ("width = 0.5"); } },
        { "truncated XML", [] (const juce::File& f) { f.replaceWithText ("<PARAMS><PARAM id=\"width\" value=\"0.5\"/>"); } },
        { "binary noise", [] (const juce::File& f) {
              juce::MemoryBlock noise (4096);
              // The fixed seed gives the same noise in every run, so a failure can be repeated.
              juce::Random (7).fillBitsRandomly (noise.getData(), noise.getSize());
              f.replaceWithData (noise.getData(), noise.getSize());
          } },
        { "a DOCTYPE", [] (const juce::File& f) {
              // The external DTD is a device that never ends, and the entity e is not declared
              // anywhere. A reader that followed the reference would not come back.
              f.replaceWithText ("<!DOCTYPE PARAMS SYSTEM \"/dev/zero\"><PARAMS><PARAM id=\"width\" value=\"&e;\"/></PARAMS>");
          } },
        { "nested 100000 deep", [] (const juce::File& f) {
              // The width element comes first, so a reader that applied elements while still
              // parsing would already have changed it. A parser that calls itself once per level
              // could run out of stack on the rest.
              f.replaceWithText ("<PARAMS>" + paramLine ("width", "0.5") + juce::String::repeatedString ("<a>", 100000)
                                 + juce::String::repeatedString ("</a>", 100000) + "</PARAMS>");
          } },
        { "one byte over 64 KiB", [] (const juce::File& f) {
              const auto element = paramLine ("width", "0.5");
              const auto frame = "<PARAMS><!---->" + element + "</PARAMS>";
              // The same sum as for the largest file, plus one: a frame of 58 and 65479 characters
              // give 65537 bytes. The two rows together pin the limit from both sides.
              f.replaceWithText ("<PARAMS><!--" + juce::String::repeatedString ("x", (int) (maxXmlDocumentBytes + 1 - (size_t) frame.length())) + "-->" + element + "</PARAMS>");
          } },
        { "17 attributes on an element", [] (const juce::File& f) {
              // The attributes id and value plus a0 to a14 make 17, one more than the accepted row
              // of the previous test.
              f.replaceWithText (presetDocument ("PARAMS", "  <PARAM id=\"width\" value=\"0.5\"" + distinctAttributes (15) + "/>\n"));
          } },
        { "100,000 attributes on the root", [] (const juce::File& f) {
              // Stays under neither limit by accident: the attributes sit on the root, so the
              // count has to be checked there as well as on the parameter elements.
              f.replaceWithText ("<PARAMS" + distinctAttributes (100000) + ">" + paramLine ("width", "0.5") + "</PARAMS>");
          } },
        { "a processing instruction before text inside the root (hangs the framework's parser)", [] (const juce::File& f) {
              f.replaceWithText ("<PARAMS>" + paramLine ("width", "0.5") + "<?x?>y</PARAMS>");
          } },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); } },
        { "a named pipe (reading would block)", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); } },
        { "a link to nowhere", [] (const juce::File& f) { f.getSiblingFile ("nowhere").createSymbolicLink (f, true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = dir.getChildFile ("Broken.hlcp");
        // All cases share one path, so whatever the previous one left there goes first, a folder
        // included.
        file.deleteRecursively();
        c.make (file);
        set (p, "width", 1.1f);
        p.apvts.state.setProperty ("presetName", "Before", nullptr);
        // Taken after width and name are set, so these count as the state to keep.
        const Snapshot before (p);
        HostRecorder host (p);

        presets.loadUserPreset ("Broken");

        EXPECT_EQ (Snapshot (p), before);
        // Stricter than the snapshot: writing the old values once more would leave the state equal
        // but still reach the host as events.
        EXPECT_TRUE (host.events.empty());
    }
}

TEST_F (UserPresets, FileNamesAreTheLegalFormOfTheName)
{
    struct Case { juce::String name; juce::String fileName; };
    // The characters that the legal-name rule forbids are dropped, not replaced, so the fourth
    // name shrinks to "ab". The limit of 128 applies to the name alone; with the extension the
    // file name has 133 characters. Case, spaces, brackets and non-ASCII letters stay.
    const Case cases[] = {
        { "Lead: Big", "Lead Big.hlcp" },
        { "bass safe", "bass safe.hlcp" },
        { "Bass Safe (User)", "Bass Safe (User).hlcp" },
        { "a\"#@,;:<>*^|?\\/b", "ab.hlcp" },
        { juce::String::repeatedString ("n", 200), juce::String::repeatedString ("n", 128) + ".hlcp" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x82\xac"), juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x82\xac.hlcp") },
    };
    for (const auto& c : cases)
    {
        // Asked before the file is written: userPresetFile works out a path and does not need the
        // file to exist.
        const auto file = presets.userPresetFile (c.name);
        EXPECT_EQ (file, dir.getChildFile (c.fileName)) << c.name;
        ASSERT_TRUE (presets.writeUserPreset (c.name)) << c.name;
        EXPECT_TRUE (file.existsAsFile()) << c.name;
    }
    // When the rule leaves no character, as with "/:?", the answer is the empty File, which
    // callers have to take as "no file".
    EXPECT_EQ (presets.userPresetFile (""), juce::File());
    EXPECT_EQ (presets.userPresetFile ("/:?"), juce::File());
    EXPECT_FALSE (presets.writeUserPreset (""));
}

// Whatever the name, the file is a direct child of the preset folder.
TEST_F (UserPresets, NoNameReachesAFileOutsideTheFolder)
{
    // Absolute names: one beside the preset folder, one at the file system's root.
    const auto besideTheFolder = dir.getParentDirectory().getChildFile ("escaped").getFullPathName();
    const auto atTheRoot = juce::File::getSeparatorString() + "escaped";
    // Parent steps with both kinds of slash, absolute paths, a drive letter, home folder
    // shorthands, names of dots alone and a hidden name. Each keeps at least one character under
    // the legal-name rule, so each gets a file.
    const juce::String names[] = {
        "..", ".", "../../escaped", besideTheFolder, atTheRoot, "\\..\\..\\escaped", "..\\escaped",
        "a/../../escaped", "~", "~root", "~/escaped", "~root/escaped", "./escaped", "C:\\escaped", "...", ".hidden",
    };
    const auto parent = dir.getParentDirectory();
    // The parent is searched recursively, the working directory only at its top level, where a
    // relative path without a folder would end up.
    const auto parentBefore = parent.findChildFiles (juce::File::findFilesAndDirectories, true);
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto cwdBefore = cwd.findChildFiles (juce::File::findFilesAndDirectories, false);

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto file = presets.userPresetFile (name);
        ASSERT_NE (file, juce::File());
        EXPECT_EQ (file.getParentDirectory(), dir);
        EXPECT_TRUE (file.getFileName().endsWith (".hlcp"));

        ASSERT_TRUE (presets.writeUserPreset (name));
        EXPECT_TRUE (file.existsAsFile());

        // Listed under its file name, and reached through it.
        const auto listed = file.getFileName().dropLastCharacters (5);
        // Each round deletes its own file at the end, so the list holds exactly this one name.
        EXPECT_EQ (presets.userPresetNames(), juce::StringArray (listed));
        EXPECT_EQ (presets.listedUserPresetFile (listed), file);
        EXPECT_TRUE (presets.userPresetExists (listed));
        // The question is about listed names, not typed ones. A name with a slash, such as
        // "./escaped", loses it in the file name and so does not exist under the form that was
        // typed.
        EXPECT_EQ (presets.userPresetExists (name), name == listed);
        set (p, "width", 0.3f);
        EXPECT_TRUE (presets.loadUserPreset (listed));
        // The first file is written with width at its default of 1. Each load brings back that 1
        // after the 0.3 above, so the next round writes 1 again.
        EXPECT_EQ (value (p, "width"), 1.0f);
        EXPECT_TRUE (presets.deleteUserPreset (listed));
        EXPECT_FALSE (file.exists());
    }

    // Counts are enough here: every file made in the loop was deleted, so a file written elsewhere
    // would be one too many.
    EXPECT_EQ (parent.findChildFiles (juce::File::findFilesAndDirectories, true).size(), parentBefore.size());
    EXPECT_EQ (cwd.findChildFiles (juce::File::findFilesAndDirectories, false).size(), cwdBefore.size());
    EXPECT_TRUE (filesInFolder().isEmpty());

    // Why the file is not made with getChildFile: a leading '~' makes it an absolute
    // path, which would leave the folder.
    const auto plain = dir.getChildFile (juce::File::createLegalFileName ("~") + ".hlcp");
    EXPECT_NE (plain.getParentDirectory(), dir);
}

TEST_F (UserPresets, TheListIsTheHlcpFilesInNaturalOrder)
{
    EXPECT_TRUE (presets.userPresetNames().isEmpty());

    // Near misses stand beside real presets: another extension, a backup, an extension in capitals
    // and a file that is nothing but the extension, which would have an empty name.
    for (auto name : { "pad 9.hlcp", "Pad 10.hlcp", "Pad 2.hlcp", "notes.txt", "Pad 3.hlcp.bak", "Loud.HLCP", ".hlcp", "Lead: Big.hlcp" })
        writeFile (name, presetDocument ("PARAMS", paramLine ("width", "0.5")));
    dir.getChildFile ("Folder.hlcp").createDirectory();
    dir.getChildFile ("sub").createDirectory();
    ASSERT_TRUE (dir.getChildFile ("sub/Inner.hlcp").replaceWithText ("<PARAMS/>"));
    dir.getChildFile ("Pad 2.hlcp").createSymbolicLink (dir.getChildFile ("Linked.hlcp"), true);

    // Left out: a name that is not UTF-8, a factory preset's name, and names with a
    // control character (no restored state could keep them as the current preset).
    writeFile ("Init (Neutral).hlcp", presetDocument ("PARAMS", paramLine ("width", "1.5")));
    writeFile ("Line\nBreak.hlcp", presetDocument ("PARAMS", paramLine ("width", "1.5")));
    writeFile ("Tab\tbed.hlcp", presetDocument ("PARAMS", paramLine ("width", "1.5")));
    {
        // The path is put together from raw bytes and opened with fopen, since juce::String holds
        // Unicode text and cannot carry the bytes FF FE as they are.
        const auto bad = dir.getFullPathName().toStdString() + "/Bad\xff\xfeUtf.hlcp";
        std::FILE* f = std::fopen (bad.c_str(), "w");
        ASSERT_NE (f, nullptr);
        std::fclose (f);
    }

    // Numbers compare by value and case is ignored, hence 2, 9, 10, with "pad 9" between the two
    // capitalised names. The link counts because it leads to a regular file; the folder and the
    // file inside "sub" do not.
    EXPECT_EQ (presets.userPresetNames(), juce::StringArray ({ "Lead: Big", "Linked", "Pad 2", "pad 9", "Pad 10" }));

    // A name holding a character the legal-name rule removes loads from its own file.
    set (p, "width", 1.2f);
    // Goes through the list and not through userPresetFile, which would turn this name into "Lead
    // Big.hlcp", a file that does not exist here.
    EXPECT_TRUE (presets.loadUserPreset ("Lead: Big"));
    EXPECT_NEAR (value (p, "width"), 0.5f, 1e-6f);
    set (p, "width", 1.2f);
    EXPECT_TRUE (presets.loadUserPreset ("Linked"));
    EXPECT_NEAR (value (p, "width"), 0.5f, 1e-6f);

    // Names that are not listed reach nothing: not the factory twin, not the file the
    // legal-name rule would make of a listed name, not a file name with another case.
    set (p, "width", 1.2f);
    // Load, exists, lookup and delete must agree on what is a user preset, so all four are asked
    // for each name.
    for (auto* name : { "Init (Neutral)", "BadUtf", "Lead Big", "Loud", "loud", "Folder", "sub/Inner", "Line\nBreak", "Tab\tbed" })
    {
        EXPECT_FALSE (presets.loadUserPreset (name)) << name;
        EXPECT_FALSE (presets.userPresetExists (name)) << name;
        EXPECT_EQ (presets.listedUserPresetFile (name), juce::File()) << name;
        EXPECT_FALSE (presets.deleteUserPreset (name)) << name;
    }
    // Every preset file in the folder would have set 0.5 or 1.5, so 1.2 shows that none was
    // applied.
    EXPECT_NEAR (value (p, "width"), 1.2f, 1e-6f);
    EXPECT_TRUE (dir.getChildFile ("Init (Neutral).hlcp").existsAsFile());

    // The folder can disappear while the processor is running. The list is then empty and a write
    // reports failure.
    ASSERT_TRUE (dir.deleteRecursively());
    EXPECT_TRUE (presets.userPresetNames().isEmpty());
    EXPECT_FALSE (presets.writeUserPreset ("No Folder"));
}

TEST_F (UserPresets, WritingReplacesACompleteFileAndLeavesNothingElse)
{
    set (p, "width", 0.4f);
    ASSERT_TRUE (presets.writeUserPreset ("Same"));
    set (p, "width", 1.6f);
    ASSERT_TRUE (presets.writeUserPreset ("Same"));
    // Both writes end in one file, with no temporary or backup file beside it.
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Same.hlcp" }));
    auto xml = juce::parseXML (dir.getChildFile ("Same.hlcp"));
    ASSERT_NE (xml, nullptr);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "width")->getDoubleAttribute ("value"), 1.6, 1e-6);

    // A folder that carries a preset's name is neither replaced nor deleted.
    dir.getChildFile ("Folder.hlcp").createDirectory();
    EXPECT_FALSE (presets.userPresetExists ("Folder"));
    EXPECT_FALSE (presets.writeUserPreset ("Folder"));
    EXPECT_FALSE (presets.deleteUserPreset ("Folder"));
    EXPECT_TRUE (dir.getChildFile ("Folder.hlcp").isDirectory());
}

// A preset file that is a link (to a shared preset collection) is written where it
// points; one made read-only is kept, and the save fails (the SAVE button's FAILED).
TEST_F (UserPresets, WritingFollowsLinksAndRespectsReadOnlyFiles)
{
    // Lies beside the preset folder, where SetUp does not clean, so the test removes it itself at
    // the end.
    const auto shared = dir.getSiblingFile ("shared-presets");
    ASSERT_TRUE (shared.createDirectory());
    // Starts without any parameter, so finding "width" in it later proves that the write went
    // through the link.
    ASSERT_TRUE (shared.getChildFile ("Linked.hlcp").replaceWithText ("<PARAMS/>"));
    ASSERT_EQ (::symlink (shared.getChildFile ("Linked.hlcp").getFullPathName().toRawUTF8(),
                          dir.getChildFile ("Linked.hlcp").getFullPathName().toRawUTF8()),
               0);
    set (p, "width", 1.6f);
    ASSERT_TRUE (presets.writeUserPreset ("Linked"));
    // Moving a finished temporary file onto the link's own path would have replaced the link with
    // a plain file; the target has to be resolved first.
    EXPECT_TRUE (dir.getChildFile ("Linked.hlcp").isSymbolicLink());
    EXPECT_TRUE (shared.getChildFile ("Linked.hlcp").loadFileAsString().contains ("width"));

    ASSERT_TRUE (presets.writeUserPreset ("Pinned"));
    const auto pinned = dir.getChildFile ("Pinned.hlcp");
    const auto before = pinned.loadFileAsString();
    // Replacing a file by renaming needs write permission on the folder, not on the file, and the
    // folder is still writable. The write therefore has to look at the file's own permission to
    // refuse.
    ASSERT_EQ (::chmod (pinned.getFullPathName().toRawUTF8(), 0444), 0);
    set (p, "width", 0.2f);
    EXPECT_EQ (presets.saveUserPreset ("Pinned").outcome, VTX::PresetSaveResult::Outcome::writeFailed);
    EXPECT_EQ (pinned.loadFileAsString(), before);
    ::chmod (pinned.getFullPathName().toRawUTF8(), 0644);
    shared.deleteRecursively();
}

// A missing preset is an ordinary answer: deleting it returns false. No step here rescans the
// folder by hand, so each answer must reflect the folder as it is at that moment.
TEST_F (UserPresets, ExistsAndDelete)
{
    EXPECT_FALSE (presets.userPresetExists ("Gone"));
    EXPECT_FALSE (presets.deleteUserPreset ("Gone"));
    ASSERT_TRUE (presets.writeUserPreset ("Gone"));
    EXPECT_TRUE (presets.userPresetExists ("Gone"));
    EXPECT_EQ (presets.userPresetNames(), juce::StringArray ({ "Gone" }));
    EXPECT_TRUE (presets.deleteUserPreset ("Gone"));
    EXPECT_FALSE (presets.userPresetExists ("Gone"));
    EXPECT_TRUE (presets.userPresetNames().isEmpty());
}

// The preset bar's save: the name typed, the name saved under, what became current.
TEST_F (UserPresets, SavingFollowsTheNamingRules)
{
    using Outcome = VTX::PresetSaveResult::Outcome;
    struct Case { juce::String typed; Outcome outcome; juce::String name; };
    // The order of the steps shows in the rows. "Pad :" first loses the colon and only then the
    // space this leaves at its end. "Bass: Safe" becomes "Bass Safe" first, is then recognised as
    // a factory name and gets the suffix. The split literal in the control character row ends the
    // hex escape, since the "de" of "delete" would otherwise be read as more hex digits.
    const Case cases[] = {
        { "Bass Safe",              Outcome::saved,     "Bass Safe (User)" },      // never a factory preset's name
        { "bass safe",              Outcome::saved,     "bass safe" },             // the rule is case-sensitive
        { "Bass: Safe",             Outcome::saved,     "Bass Safe (User)" },      // checked after the legal-name rule
        { "Init (Neutral)",         Outcome::saved,     "Init (Neutral) (User)" },
        { "Init (Neutral) (User)",  Outcome::saved,     "Init (Neutral) (User)" }, // no second suffix
        { "  Lead: Big  ",          Outcome::saved,     "Lead Big" },
        { "Pad :",                  Outcome::saved,     "Pad" },                   // trimmed after the rule too
        { juce::String::repeatedString ("n", 200), Outcome::saved, juce::String::repeatedString ("n", 128) },
        { "Tab\tand\x7f" "delete",  Outcome::saved,     "Tabanddelete" },          // control characters go
        { "\t",                     Outcome::emptyName, "" },
        { "",                       Outcome::emptyName, "" },
        { "    ",                   Outcome::emptyName, "" },
        { ": :",                    Outcome::emptyName, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // An empty folder for each row, so that the file and the list can be compared as a whole;
        // several rows save under the same name.
        ASSERT_TRUE (dir.deleteRecursively());
        ASSERT_TRUE (dir.createDirectory());
        p.apvts.state.setProperty ("presetName", "Before", nullptr);

        const auto result = presets.saveUserPreset (c.typed);
        EXPECT_EQ (result.outcome, c.outcome);
        EXPECT_EQ (result.name, c.name);
        if (c.outcome == Outcome::saved)
        {
            EXPECT_EQ (filesInFolder(), juce::StringArray (c.name + ".hlcp"));
            EXPECT_EQ (presets.userPresetNames(), juce::StringArray (c.name));
            // Unlike writeUserPreset, which leaves the current name alone, a save that succeeds
            // makes the saved preset the current one.
            EXPECT_EQ (presetName (p), c.name);
        }
        else
        {
            EXPECT_TRUE (filesInFolder().isEmpty());
            EXPECT_EQ (presetName (p), "Before");
        }
    }

    // A write that fails changes nothing and says which name it tried.
    ASSERT_TRUE (dir.deleteRecursively());
    // The name is still "Before" at this point because the last row of the table saves nothing. A
    // row that saves, added at the end, would change what is expected below.
    const auto result = presets.saveUserPreset ("Lost: Mix");
    EXPECT_EQ (result.outcome, Outcome::writeFailed);
    EXPECT_EQ (result.name, "Lost Mix");
    EXPECT_EQ (presetName (p), "Before");
}

TEST_F (UserPresets, OfferedNameCurrentNameAndTheNameAfterADeletion)
{
    ASSERT_TRUE (presets.writeUserPreset ("Pad 2"));
    // Written by hand because a save would drop the colon; only a file from elsewhere can have
    // this listed name.
    writeFile ("Lead: Big.hlcp", presetDocument ("PARAMS", paramLine ("width", "0.5")));

    // current is a var so that a void value can stand for a missing property, which differs from
    // an empty name.
    struct Case { juce::var current; const char* readsAs; const char* offered; };
    const Case cases[] = {
        { "Init (Neutral)", "Init (Neutral)", "My Preset" }, // a factory preset has no user file
        { "Pad 2",          "Pad 2",          "Pad 2" },     // confirming overwrites it
        { "Lead: Big",      "Lead: Big",      "Lead: Big" }, // a listed hand-made name
        { "Lead Big",       "Lead Big",       "My Preset" },
        { "Custom",         "Custom",         "My Preset" },
        { "",               "",               "My Preset" }, // no preset current
        { juce::var(),      "",               "My Preset" }, // no property at all
    };
    for (const auto& c : cases)
    {
        if (c.current.isVoid())
            p.apvts.state.removeProperty ("presetName", nullptr);
        else
            p.apvts.state.setProperty ("presetName", c.current, nullptr);
        EXPECT_EQ (presets.currentPresetName(), c.readsAs);
        // The current name is offered only if it is on the list of user presets. "Lead Big" is
        // not, although it is the legal form of a listed name, so it gets the general offer.
        EXPECT_EQ (presets.nameToOfferForSaving(), c.offered) << c.readsAs;
    }

    // Deleting another preset leaves the current one; deleting the current one leaves
    // none current (the empty name), also when there was no file to delete.
    p.apvts.state.setProperty ("presetName", "Pad 2", nullptr);
    // "Pad 2" is current while the other preset goes, so its name has to survive this first
    // deletion and is cleared by the second.
    EXPECT_TRUE (presets.deleteUserPreset ("Lead: Big"));
    EXPECT_EQ (presetName (p), "Pad 2");
    EXPECT_TRUE (presets.deleteUserPreset ("Pad 2"));
    EXPECT_EQ (presetName (p), "");
    p.apvts.state.setProperty ("presetName", "Gone", nullptr);
    EXPECT_FALSE (presets.deleteUserPreset ("Gone"));
    EXPECT_EQ (presetName (p), "");
}
