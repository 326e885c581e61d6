// The host state block: what is saved, what a restore accepts, and that everything
// else leaves the instance exactly as it was.
#include "StateTestSupport.h"
#include "state/PresetNames.h"
#include "state/XmlInput.h"

using namespace VTX;
using namespace VTX::test;

namespace
{
// Both arguments go into the document as raw XML. rootAttributes must be empty or begin with a
// space, since it directly follows the tag name, and nothing is escaped, so a caller can pass
// character references or broken markup on purpose.
juce::String paramsDocument (const juce::String& rootAttributes, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS" + rootAttributes + ">" + children + "</PARAMS>";
}

// The value is text rather than a number, so that cases can write values no float could print as,
// such as "abc", "1.5xyz" or "1e9999999999".
juce::String paramElement (const char* id, const juce::String& valueText)
{
    return juce::String ("<PARAM id=\"") + id + "\" value=\"" + valueText + "\"/>";
}

// A "PARAMS" document nested `levels` deep (the root is level 1) that sets width to 0.25.
juce::String nestedDocument (int levels)
{
    // With levels = 64 this writes the root plus 63 nested <a> elements. The width element comes
    // before them, so a reader that applied values before finding the nesting too deep would leave
    // a visible change.
    return paramsDocument (" presetName=\"Odd\"", paramElement ("width", "0.25")
                                                      + juce::String::repeatedString ("<a>", levels - 1)
                                                      + juce::String::repeatedString ("</a>", levels - 1));
}

// ` a<first>="" a<first + 1>="" ...`: `count` attributes, each with a name of its own.
juce::String distinctAttributes (int first, int count)
{
    std::string text; // juce::String copies itself on every append
    for (int i = first; i < first + count; ++i)
        text += " a" + std::to_string (i) + "=\"\"";
    return text;
}

// `count` attributes with names of their own, sixteen on each of as many elements.
juce::String spreadAttributes (int count)
{
    std::string text;
    // Passing i as the first number keeps names distinct across elements too: e0 starts at a0, the
    // next element at a16. A count that is no multiple of the step is rounded up; 100,000 divides
    // evenly into 6,250 elements.
    for (int i = 0; i < count; i += maxXmlAttributesPerElement)
        text += "<e" + distinctAttributes (i, maxXmlAttributesPerElement).toStdString() + "/>";
    return text;
}

// `document` with a comment after its root's start tag that makes its UTF-8 text
// exactly `bytes` long.
juce::String withCommentToSize (const juce::String& document, size_t bytes)
{
    // The search for '>' starts at "<PARAMS" because the XML declaration before it has a '>' of
    // its own. The result is the index just after the root's start tag, provided no root attribute
    // value contains a '>'.
    const auto at = document.indexOf ("<PARAMS") + document.substring (document.indexOf ("<PARAMS")).indexOfChar ('>') + 1;
    // The 7 bytes are the comment's own marks, four for "<!--" and three for "-->". Each "x" is
    // one UTF-8 byte, so fill counts bytes as well as characters. `bytes` must be at least the
    // document's size plus 7, as the subtraction is unsigned.
    const auto fill = (int) (bytes - document.getNumBytesAsUTF8() - 7);
    return document.substring (0, at) + "<!--" + juce::String::repeatedString ("x", fill) + "-->" + document.substring (at);
}

// A processor away from every default, with a recognisable preset name.
void moveAwayFromDefaults (WidenerProcessor& p)
{
    // Each value differs from what a new instance has, so a restore that wrongly resets a
    // parameter shows up in a comparison.
    set (p, "monoFreq", 200.0f);
    set (p, "width", 1.7f);
    set (p, "air", 0.4f);
    set (p, "output", -3.0f);
    // The name is a property of the state tree and no parameter, so it is written straight to the
    // tree.
    p.apvts.state.setProperty ("presetName", "Before", nullptr);
}
} // namespace

// Takes a saved block apart by hand: first the container's bytes, then the XML inside, then the
// running instance, which has to look as it did before the save.
TEST (State, SavedBlockIsTheContainerWithTheMonitoringSwitchesOff)
{
    WidenerProcessor p;
    set (p, "bypass", 1.0f);
    set (p, "monoCheck", 1.0f);
    set (p, "delta", 1.0f);
    set (p, "width", 1.25f);
    // Taken after the last set and before the save, so the comparison at the end covers only what
    // saving does.
    const Snapshot live (p);

    const auto block = saveState (p);
    const auto* bytes = static_cast<const char*> (block.getData());
    // Nine bytes are the container's own: four of magic, four of length and one closing zero. This
    // has to be an ASSERT, since the subtractions of 9 below would wrap around for a smaller
    // block.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The stored length counts the text alone, without header or closing zero: a block of 409
    // bytes stores 400.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text = juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n')); // the single-line form

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Init (Neutral)");
    // The preset name is the root's only attribute; a new root attribute in the saved format fails
    // here.
    EXPECT_EQ (xml->getNumAttributes(), 1);

    // Every PARAM, then what the preset set, since Width differs from it now (the mark).
    juce::StringArray ids, tags;
    for (auto* child : xml->getChildIterator())
    {
        // Each tag is listed once, in order of first appearance, so the comparison below checks
        // both that no third kind of element exists and that the first PARAM comes before the
        // PRESET.
        tags.addIfNotAlreadyThere (child->getTagName());
        if (child->hasTagName ("PARAM"))
            ids.add (child->getStringAttribute ("id"));
    }
    EXPECT_EQ (tags, juce::StringArray ({ "PARAM", "PRESET" }));
    // ids holds one entry per PARAM in document order, so a missing, doubled or misplaced
    // parameter fails. The monitoring switches are stored as well, only with the value 0.
    EXPECT_EQ (ids, sortedIdsOfKind ({ ParameterKind::sound, ParameterKind::bypass, ParameterKind::monitoring }));
    const auto* preset = xml->getChildByName ("PRESET");
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getStringAttribute ("name"), "Init (Neutral)");
    // The PRESET element keeps the 1.0 the preset set, while the PARAM for width holds the live
    // 1.25.
    EXPECT_NEAR (preset->getChildByAttribute ("id", "width")->getDoubleAttribute ("value"), 1.0, 1e-6);

    // The two monitoring switches are on in the instance but stored as 0, bypass and width are
    // stored as set, and monoFreq and slope were not touched, so they show their defaults.
    const std::pair<const char*, double> stored[] = {
        { "monoCheck", 0.0 }, { "delta", 0.0 }, { "bypass", 1.0 }, { "width", 1.25 }, { "monoFreq", 120.0 }, { "slope", 1.0 },
    };
    for (auto [id, expected] : stored)
        EXPECT_NEAR (xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"), expected, 1e-6) << id;

    // Saving changes nothing in the running instance, its tree included.
    EXPECT_EQ (Snapshot (p), live);
    EXPECT_EQ (value (p, "monoCheck"), 1.0f);
    EXPECT_EQ (value (p, "delta"), 1.0f);
}

TEST (State, SaveThenLoadOnAFreshInstance)
{
    WidenerProcessor source;
    const std::pair<const char*, float> values[] = {
        { "bypass", 1.0f }, { "monoFreq", 333.0f }, { "slope", 2.0f }, { "width", 0.37f },
        { "air", 0.81f },   { "output", -7.3f },    { "monoCheck", 1.0f }, { "delta", 1.0f },
    };
    for (auto [id, v] : values)
        set (source, id, v);
    source.apvts.state.setProperty ("presetName", "Lead Big", nullptr);

    WidenerProcessor fresh;
    restoreState (fresh, saveState (source));

    for (auto [id, v] : values)
    {
        // The ids are C strings, so they are wrapped in std::string to compare their text and not
        // their addresses.
        const bool monitoring = std::string (id) == "monoCheck" || std::string (id) == "delta";
        // The expectation is what the source reports, not the number passed to set, so any
        // rounding by the parameter itself is no difference. The monitoring switches were on in
        // the source and come back off, because the save stored them as 0.
        EXPECT_NEAR (value (fresh, id), monitoring ? 0.0f : value (source, id), 1e-5f) << id;
    }
    EXPECT_EQ (presetName (fresh), "Lead Big");
}

// Each case restores into a processor away from its defaults, which tells three outcomes apart: a
// parameter the block names with a value takes it, one named without a value goes to its default,
// and one not named keeps what it had.
TEST (State, RestoredValuesFollowTheParameterRules)
{
    struct Case
    {
        const char* what;
        juce::String rootAttributes, children;
        std::vector<std::pair<const char*, float>> expected; // others keep their value
        juce::var presetName;
    };
    // Two rows are easy to misread. In JUCE's XML form of a ValueTree, an attribute starting with
    // "base64:" is binary data with its size before the dot; once it is dropped, width has no
    // value left and resets to 1.0. And the OTHER element does set air to 0.9: children are
    // matched by their id, not by their tag, and only the id "nothing" is unknown.
    const Case cases[] = {
        { "a stored monoCheck of 1 turns it on", " presetName=\"Hand\"", paramElement ("monoCheck", "1"), { { "monoCheck", 1.0f } }, "Hand" },
        { "a PARAM without value resets to the default", " presetName=\"X\"", "<PARAM id=\"width\"/>", { { "width", 1.0f } }, "X" },
        { "monoFreq 1000 is limited to 500", "", paramElement ("monoFreq", "1000"), { { "monoFreq", 500.0f } }, {} },
        { "slope 7 is index 2", "", paramElement ("slope", "7"), { { "slope", 2.0f } }, {} },
        { "negative values are limited to the bottom", "", paramElement ("output", "-99") + paramElement ("air", "-1"), { { "output", -12.0f }, { "air", 0.0f } }, {} },
        { "non-numeric monoFreq reads as 0, limited to 20", "", paramElement ("monoFreq", "abc"), { { "monoFreq", 20.0f } }, {} },
        { "non-numeric output reads as 0 dB", "", paramElement ("output", "abc"), { { "output", 0.0f } }, {} },
        { "the leading number counts", "", paramElement ("width", "1.5xyz"), { { "width", 1.5f } }, {} },
        { "nan counts as no number", "", paramElement ("monoFreq", "nan") + paramElement ("width", "NaN"), { { "monoFreq", 20.0f }, { "width", 0.0f } }, {} },
        { "infinities are limited to the ends", "", paramElement ("width", "inf") + paramElement ("output", "-1e999"), { { "width", 2.0f }, { "output", -12.0f } }, {} },
        { "exponents beyond any range go to the ends", "",
          paramElement ("width", "1e9999999999") + paramElement ("output", "-1e9999999999") + paramElement ("air", "1e-9999999999"),
          { { "width", 2.0f }, { "output", -12.0f }, { "air", 0.0f } }, {} },
        { "binary attributes are dropped, whatever their size prefix", " presetName=\"B\" base64:x=\"-1.AAAA\"",
          "<PARAM id=\"width\" base64:value=\"9000000000000000000.AAAA\"/>" + paramElement ("air", "0.5"),
          { { "width", 1.0f }, { "air", 0.5f } }, "B" },
        { "children in any order, unknown ones ignored", " presetName=\"Y\"",
          paramElement ("nothing", "5") + "<OTHER id=\"air\" value=\"0.9\"/>" + paramElement ("bypass", "1"),
          { { "air", 0.9f }, { "bypass", 1.0f } }, "Y" },
        { "the last of two children with one id wins", "", paramElement ("width", "0.2") + paramElement ("width", "0.3"), { { "width", 0.3f } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WidenerProcessor p;
        moveAwayFromDefaults (p);
        std::map<std::string, float> expected;
        // Starts from the values the processor has now, and the case's own expectations then
        // replace some of them. That is how parameters missing from the block are checked to be
        // kept.
        for (auto id : parameterIds)
            expected[id] = value (p, id);
        for (auto [id, v] : c.expected)
            expected[id] = v;

        restoreState (p, containerBlock (paramsDocument (c.rootAttributes, c.children)));

        for (auto id : parameterIds)
            EXPECT_NEAR (value (p, id), expected[id], 1e-5f) << id;
        EXPECT_EQ (presetName (p), c.presetName); // void when the block has none
        EXPECT_TRUE (allValuesInRange (p));
    }
}

// A restored preset name stays when the preset box could show it as an item (a
// factory preset's name, any name a user preset file can be listed under); any other
// comes back as no current preset (the empty name), the values as usual, so later
// saves stay small.
TEST (State, RestoredPresetNamesAreNamesThePresetBoxCouldShow)
{
    // The limit counts UTF-8 bytes, not characters: 250 times "n" and 125 times the two-byte C3 A9
    // both come to exactly 250, and one more "n" is too long.
    const auto longest = juce::String::repeatedString ("n", 250);
    const auto longestTwoByte = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 125);
    struct Case { const char* what; juce::String attribute; juce::String restored; };
    // The attribute text goes into the XML unescaped, so "&#10;" reaches the restore as a real
    // line break.
    const Case cases[] = {
        { "a factory preset's name", "Init (Neutral)", "Init (Neutral)" },
        { "a hand-named file's name that saving would not make", "Lead: Big", "Lead: Big" },
        { "white space at the ends, as a file name may have", " Pad ", " Pad " },
        { "250 bytes, the longest a file name allows", longest, longest },
        { "250 bytes of two-byte characters", longestTwoByte, longestTwoByte },
        { "an earlier release's name after a deletion, now a name like any", "Custom", "Custom" },
        { "251 bytes", longest + "n", "" },
        { "60,000 characters", juce::String::repeatedString ("n", 60000), "" },
        { "a line break", "Lead&#10;Big", "" },
        { "a raw line break", "Lead\nBig", "" },
        { "a carriage return", "Lead&#13;Big", "" },
        { "a tab", "Lead&#9;Big", "" },
        { "a next-line character (U+0085)", "Lead&#x85;Big", "" },
        { "a slash", "Lead/Big", "" },
        { "empty", "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WidenerProcessor p;
        moveAwayFromDefaults (p);
        restoreState (p, containerBlock (paramsDocument (" presetName=\"" + c.attribute + "\"", paramElement ("width", "0.25"))));
        EXPECT_EQ (presetName (p).toString(), c.restored);
        // A refused name does not refuse the block: the width in it is applied in every case.
        EXPECT_NEAR (value (p, "width"), 0.25f, 1e-6f);
        EXPECT_NEAR (value (p, "monoFreq"), 200.0f, 1e-3f); // not named: kept
        if (c.restored.isEmpty())
        {
            // A name of 60,000 characters that was kept anywhere in the state would push the saved
            // block far past this size.
            EXPECT_LT (saveState (p).getSize(), 1000u);
        }
    }
}

// A restored state keeps what the state format defines, the parameters and the preset
// name, and nothing else: a block stuffed with attributes and elements of no meaning
// (as many as a block may carry) must not be written back on every save (a host
// autosaves often).
TEST (State, NothingUnknownSurvivesARestore)
{
    juce::StringArray attributes;
    // One attribute fewer than the limit, because the root also carries presetName and must still
    // be accepted: 15 and 1 make the 16 an element may have.
    for (int i = 0; i < maxXmlAttributesPerElement - 1; ++i)
        attributes.add ("x" + juce::String (i) + "=\"" + juce::String (i) + "\"");
    const auto junk = " " + attributes.joinIntoString (" ");
    // The air element has an attribute, a child and text that mean nothing here; its value must
    // still be applied and the rest dropped.
    auto children = (paramElement ("width", "0.5") + paramElement ("slope", "2")
                     + "<PARAM id=\"air\" value=\"0.25\" colour=\"red\"><INNER/>text</PARAM>"
                     + paramElement ("unknown", "3") + "<EXTRA note=\"a &amp; b\"><DEEPER/></EXTRA>")
                        .toStdString();
    // Fills the text close to the size limit. The loop stops once it is within 1,000 bytes of it,
    // and a filler element is little over a hundred bytes long, so there is room left for the
    // declaration and the root with its own junk attributes.
    for (int i = 0; children.size() < maxXmlDocumentBytes - 1000; ++i)
        children += "<E" + std::to_string (i) + junk.toStdString() + "/>";

    WidenerProcessor stuffed;
    restoreState (stuffed, containerBlock (paramsDocument (" presetName=\"Z\"" + junk, children)));
    const auto saved = saveState (stuffed);

    // A clean instance with the same values and preset name saves the very same bytes.
    WidenerProcessor clean;
    set (clean, "width", 0.5f);
    set (clean, "slope", 2.0f);
    set (clean, "air", 0.25f);
    clean.apvts.state.setProperty ("presetName", "Z", nullptr);
    EXPECT_TRUE (saved == saveState (clean)) << saved.getSize() << " bytes against " << saveState (clean).getSize();
    EXPECT_LT (saved.getSize(), 1000u);

    // And so does every later save, and the live tree holds nothing unknown either.
    EXPECT_TRUE (saveState (stuffed) == saved);
    const auto live = stuffed.apvts.copyState();
    // The preset name is the root's one property, and below it is one child per parameter, each
    // with just its id and value.
    EXPECT_EQ (live.getNumProperties(), 1);
    EXPECT_EQ (live.getNumChildren(), (int) parameterIds.size());
    for (auto child : live)
    {
        EXPECT_EQ (child.getNumProperties(), 2) << child.getProperty ("id").toString();
        EXPECT_EQ (child.getNumChildren(), 0);
    }
}

// Every block here carries the name "Odd" and a width of 0.25, neither of which a new instance
// has, so two checks per case show that the block was applied.
TEST (State, BlocksTheContainerRulesAcceptDespiteTheirOddities)
{
    struct Case { const char* what; juce::MemoryBlock block; };
    const auto doc = paramsDocument (" presetName=\"Odd\"", paramElement ("width", "0.25"));
    auto withoutZero = containerBlock (doc);
    // Removes the closing zero byte; the header's length still matches the text.
    withoutZero.setSize (withoutZero.getSize() - 1);
    const Case cases[] = {
        { "length larger than the data", containerBlock (doc, (std::int64_t) doc.getNumBytesAsUTF8() + 1000) },
        { "length 2^31 - 1", containerBlock (doc, 0x7fffffff) },
        { "no closing zero byte", withoutZero },
        { "text after the root element", containerBlock (doc + "<<< not read") },
        { "nested 64 deep", containerBlock (nestedDocument (64)) },
        { "16 attributes on one element", containerBlock (paramsDocument (" presetName=\"Odd\"" + distinctAttributes (0, 15), paramElement ("width", "0.25"))) },
        { "text of exactly 64 KiB", containerBlock (withCommentToSize (paramsDocument (" presetName=\"Odd\"", paramElement ("width", "0.25")), maxXmlDocumentBytes)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WidenerProcessor p;
        restoreState (p, c.block);
        EXPECT_EQ (presetName (p), "Odd");
        EXPECT_NEAR (value (p, "width"), 0.25f, 1e-6f);
    }
}

// The counterpart of the test above: several cases sit one step past a limit accepted there, such
// as 65 levels against 64, 17 attributes against 16 and one byte over 64 KiB.
TEST (State, RefusedBlocksChangeNothingAndTellTheHostNothing)
{
    // Name, width and monoCheck all differ from the processor under test, so even a partly applied
    // block is noticed.
    const auto good = paramsDocument (" presetName=\"New\"", paramElement ("width", "0.1") + paramElement ("monoCheck", "1"));
    const auto goodBlock = containerBlock (good);
    auto withMagic = [&] (const char* magic) {
        auto b = goodBlock;
        std::memcpy (b.getData(), magic, 4);
        return b;
    };
    // Builds the document from raw bytes, because a juce::String is meant to hold valid text and
    // could not be relied on to carry these sequences through unchanged.
    auto withBytes = [] (std::initializer_list<unsigned char> invalid) {
        juce::MemoryBlock bytes;
        const juce::String head = "<PARAMS presetName=\"";
        bytes.append (head.toRawUTF8(), head.getNumBytesAsUTF8());
        for (auto b : invalid)
            bytes.append (&b, 1);
        const juce::String tail = "\">" + paramElement ("width", "0.1") + "</PARAMS>";
        bytes.append (tail.toRawUTF8(), tail.getNumBytesAsUTF8());
        return containerBlock (bytes.getData(), bytes.getSize());
    };
    auto truncated = goodBlock;
    // The header still gives the full length. A length larger than the data is accepted by itself,
    // so what has to be refused here is the XML that breaks off before the root's end tag.
    truncated.setSize (goodBlock.getSize() / 2);

    struct Case { const char* what; juce::MemoryBlock block; };
    // Some numbers behind the rows: the short literals give their size because they contain zero
    // bytes; 0xffffffff is -1 as a signed 32-bit length; a length 10 short cuts the nine
    // characters of "</PARAMS>" and the one before; and id, value and 15 more make 17 attributes.
    const Case cases[] = {
        { "empty", {} },
        { "magic and length only (8 bytes)", juce::MemoryBlock ("VC2!\x10\0\0\0", 8) },
        { "header and one byte", juce::MemoryBlock ("VC2!\x10\0\0\0<", 9) },
        { "wrong magic", withMagic ("VC3!") },
        { "magic in the other byte order", withMagic ("!2CV") },
        { "zero length", containerBlock (good, 0) },
        { "length 2^31 reads as negative", containerBlock (good, 0x80000000LL) },
        { "length 0xffffffff", containerBlock (good, 0xffffffffLL) },
        { "length shorter than the text", containerBlock (good, (std::int64_t) good.getNumBytesAsUTF8() - 10) },
        { "truncated", truncated },
        { "not XML", containerBlock ("hello, host") },
        { "another root", containerBlock ("<VST3PluginState presetName=\"New\">" + paramElement ("width", "0.1") + "</VST3PluginState>") },
        { "root in other letter case", containerBlock ("<params presetName=\"New\">" + paramElement ("width", "0.1") + "</params>") },
        { "a PARAM as root", containerBlock (paramElement ("width", "0.1")) },
        { "unmatched end tag", containerBlock ("<PARAMS presetName=\"New\">" + paramElement ("width", "0.1") + "</PARAM>") },
        { "invalid UTF-8 (C3 28)", withBytes ({ 0xc3, 0x28 }) },
        { "overlong UTF-8 (C0 AF)", withBytes ({ 0xc0, 0xaf }) },
        { "UTF-16 surrogate in UTF-8 (ED A0 80)", withBytes ({ 0xed, 0xa0, 0x80 }) },
        { "byte FF", withBytes ({ 0xff }) },
        { "lone continuation byte", withBytes ({ 0x80 }) },
        { "Latin-1 text", withBytes ({ 'C', 0xe9, 'l', 'i', 'n', 'e' }) },
        { "a DOCTYPE with entities", containerBlock ("<?xml version=\"1.0\"?><!DOCTYPE PARAMS [<!ENTITY w \"0.1\">]><PARAMS presetName=\"New\"><PARAM id=\"width\" value=\"&w;\"/></PARAMS>") },
        { "nested 65 deep", containerBlock (nestedDocument (65)) },
        { "nested 200000 deep (would overflow the parser's stack)", containerBlock (nestedDocument (200000)) },
        { "deep nesting behind a stray quote", containerBlock ("<PARAMS presetName=\"New\"><x \"" + juce::String::repeatedString ("<a>", 200000) + "\"/></PARAMS>") },
        { "17 attributes on one element", containerBlock (paramsDocument (" presetName=\"New\"", "<PARAM id=\"width\" value=\"0.1\"" + distinctAttributes (0, 15) + "/>")) },
        { "400,000 attributes on the root", containerBlock (paramsDocument (" presetName=\"New\"" + distinctAttributes (0, 400000), paramElement ("width", "0.1"))) },
        { "100,000 attributes, 16 on each of many elements", containerBlock (paramsDocument (" presetName=\"New\"", spreadAttributes (100000) + paramElement ("width", "0.1"))) },
        { "text one byte over 64 KiB", containerBlock (withCommentToSize (good, maxXmlDocumentBytes + 1)) },
        { "a preset name of 20,000,000 characters", containerBlock (paramsDocument (" presetName=\"" + juce::String::repeatedString ("n", 20000000) + "\"", paramElement ("width", "0.1"))) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WidenerProcessor p;
        moveAwayFromDefaults (p);
        const Snapshot before (p);
        const auto savedBefore = saveState (p);
        // Created after the processor was moved off its defaults, so the recorder's list holds
        // only what happens from the restore on. The save two lines after the restore is covered
        // too.
        HostRecorder host (p);

        p.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (Snapshot (p), before);
        EXPECT_TRUE (saveState (p) == savedBefore);
        EXPECT_TRUE (host.events.empty());
    }

    WidenerProcessor p;
    const Snapshot before (p);
    // A null pointer with a positive size, and good data with a negative size: both calls must
    // return without touching the state.
    p.setStateInformation (nullptr, 100);
    p.setStateInformation (goodBlock.getData(), -5);
    EXPECT_EQ (Snapshot (p), before);
}

// A few thousand generated blocks. Blocks that are known to be bad must change
// nothing; blocks that are known to be good must replace the state; for mutated ones
// either outcome is allowed, but a change is only allowed for a block the container
// rules accept, and never leaves a value out of range.
TEST (State, FuzzedBlocksLeaveTheStateAloneOrReplaceItWhole)
{
    // The two firm values are for kinds whose outcome is certain by construction; `either` is for
    // damage that may or may not hit something that matters.
    enum class Expect { accepted, refused, either };
    // The fixed seed gives the same blocks on every run, so the block number in a failure message
    // is enough to find the case again.
    juce::Random random (0x48616c63);

    // A separate instance makes the documents, so generating them never disturbs the one being
    // tested.
    WidenerProcessor generator;
    auto makeDocument = [&] (int n) {
        for (auto id : parameterIds)
            param (generator, id).setValueNotifyingHost (random.nextFloat());
        auto state = generator.apvts.copyState();
        // The number makes every name unique and different from "Baseline", so an accepted block
        // changes the snapshot even if its values happened to match.
        state.setProperty ("presetName", "Block " + juce::String (n), nullptr);
        return state.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    };

    WidenerProcessor p;
    moveAwayFromDefaults (p);
    p.apvts.state.setProperty ("presetName", "Baseline", nullptr);
    const auto baseline = saveState (p);

    int accepted = 0, refused = 0;
    constexpr int blocks = 4000;

    for (int n = 0; n < blocks; ++n)
    {
        const auto document = makeDocument (n);
        auto block = containerBlock (document);
        // Points into the block as first built. Only the cases that edit it in place use the
        // pointer; the others assign a new block or resize it, after which the pointer must not be
        // used.
        auto* bytes = static_cast<unsigned char*> (block.getData());
        Expect expect = Expect::either;
        const int kind = n % 10;

        switch (kind)
        {
            case 0: expect = Expect::accepted; break;
            case 1: // length larger than the data
                // The declared length is 1 to 1,048,576 bytes more than the text.
                block = containerBlock (document, (std::int64_t) document.getNumBytesAsUTF8() + 1 + random.nextInt (1 << 20));
                expect = Expect::accepted;
                break;
            // Cuts off at least one byte and possibly all of them. If only the closing zero is
            // lost the block is still good, hence no firm expectation.
            case 2: block.setSize ((size_t) random.nextInt ((int) block.getSize())); break; // truncated
            case 3: // bit flips anywhere, magic and length included
                for (int flips = 1 + random.nextInt (8); --flips >= 0;)
                    bytes[random.nextInt ((int) block.getSize())] ^= (unsigned char) (1u << random.nextInt (8));
                break;
            case 4: // wrong magic
                // The XOR value is 1 to 255 and never 0, so the chosen byte of the magic is
                // certain to change.
                bytes[random.nextInt (4)] ^= (unsigned char) (1 + random.nextInt (255));
                expect = Expect::refused;
                break;
            case 5: // length 0 or at least 2^31
                // The larger lengths run from 0x80000000 to 0xfffffffe, all of them negative as
                // signed 32-bit numbers.
                block = containerBlock (document, random.nextBool() ? 0 : 0x80000000LL + random.nextInt (0x7fffffff));
                expect = Expect::refused;
                break;
            case 6: // a byte that is never UTF-8, inside the preset name
            {
                const auto at = document.indexOf ("Block ");
                const unsigned char never[] = { 0xc0, 0xc1, 0xf5, 0xfe, 0xff, 0x80, 0xbf };
                juce::MemoryBlock text (document.toRawUTF8(), document.getNumBytesAsUTF8());
                // The byte lands between "Bl" and "ock". 0x80 and 0xbf do occur in valid UTF-8,
                // but only after a lead byte, and here they follow an ASCII letter. The character
                // index serves as a byte offset because the text before it is ASCII.
                text.insert (&never[random.nextInt ((int) std::size (never))], 1, (size_t) at + 2);
                block = containerBlock (text.getData(), text.getSize());
                expect = Expect::refused;
                break;
            }
            case 7: // random bytes, half of them behind a valid header
            {
                juce::MemoryBlock noise ((size_t) random.nextInt (400));
                random.fillBitsRandomly (noise.getData(), noise.getSize());
                block = random.nextBool() ? containerBlock (noise.getData(), noise.getSize()) : noise;
                break;
            }
            case 8: // another root
            {
                const char* roots[] = { "VST3PluginState", "params", "Params", "PARAMSX", "PARAM", "X" };
                const juce::String root = roots[random.nextInt ((int) std::size (roots))];
                // Only the root is renamed: "<PARAMS" does not match the "<PARAM " of the
                // children. "PARAMSX" and "PARAM" check that the whole tag name is compared and
                // not a prefix.
                block = containerBlock (document.replace ("<PARAMS", "<" + root).replace ("</PARAMS>", "</" + root + ">"));
                expect = Expect::refused;
                break;
            }
            case 9: // a length shorter than the text
                block = containerBlock (document, random.nextInt ((int) document.getNumBytesAsUTF8()));
                break;
        }

        // Every block starts from the same state, whatever the one before it did. The snapshot and
        // the recorder come after this, so the reset itself is not counted as a change or an
        // event.
        restoreState (p, baseline);
        const Snapshot before (p);
        HostRecorder host (p);

        p.setStateInformation (block.getData(), (int) block.getSize());

        const bool changed = Snapshot (p) != before;
        (changed ? accepted : refused)++;

        SCOPED_TRACE ("block " + juce::String (n) + ", kind " + juce::String (kind));
        if (expect == Expect::refused)
        {
            EXPECT_FALSE (changed);
        }
        if (expect == Expect::accepted)
        {
            EXPECT_TRUE (changed);
            EXPECT_EQ (presetName (p), "Block " + juce::String (n));
        }
        if (! changed)
        {
            EXPECT_TRUE (host.events.empty());
        }
        else
        {
            // Asks JUCE's own container reader for a second opinion: a block that changed the
            // state must also be readable by it and have the right root.
            auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getTagName(), "PARAMS");
            // A name the preset box could not show comes back as its "nothing selected"
            // name; no name at all stays none.
            const auto saved = xml->getStringAttribute ("presetName");
            // Bit flips can alter the name or the attribute holding it, so the expected name is
            // worked out from the block itself. With the attribute gone, both sides are the empty
            // string.
            EXPECT_EQ (presetName (p).toString(), xml->hasAttribute ("presetName") ? presetNames::forRestoring (saved) : saved);
            EXPECT_TRUE (allValuesInRange (p));
        }
    }

    // Both outcomes occurred in quantity, so neither check above ran empty.
    EXPECT_GT (accepted, blocks / 5);
    // Each kind has 400 blocks. Kinds 0 and 1 give 800 sure acceptances, so more than 800 also
    // needs some damaged blocks to be accepted. Kinds 4, 5, 6 and 8 give 1,600 sure refusals, so
    // more than 2,000 needs the uncertain kinds to add over 400.
    EXPECT_GT (refused, blocks / 2);
    std::cout << "[ fuzz     ] " << accepted << " blocks accepted, " << refused << " refused\n";
}
