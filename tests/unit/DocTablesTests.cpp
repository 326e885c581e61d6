// The documentation's parameter tables and lists, and the fuzzers' dictionary of
// parameter IDs, are the parameter table's: each stands between two marker comments
// (`<!-- NAME: begin -->` ... `<!-- NAME: end -->` in Markdown, `# NAME: begin` ...
// `# NAME: end` in a dictionary), wherever in README.md, docs/ or tests/fuzz/dict it
// is, and must read as written here from the table. A marker on a line of its own
// holds lines (indented as the marker is); one inside a line holds text. Set
// HALCYRA_WRITE_DOCS=1 to write them again from the table.
#include "formats/lv2/Lv2Description.h"
#include "state/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

using namespace VTX;

namespace
{
// The shortest decimal text that reads back as the value ("20", "0.01", "-12").
juce::String plain (float value)
{
    // std::to_chars without a format picks the shorter of fixed and exponent form, so 0.01 stays
    // "0.01" while 100000 would read "1e+05". It ignores the locale and writes no terminator; the
    // length comes from result.ptr.
    char text[32] {};
    const auto result = std::to_chars (text, text + sizeof (text) - 1, value);
    return juce::String (text, (size_t) (result.ptr - text));
}

juce::String code (const juce::String& text)
{
    return "`" + text + "`";
}

// "a, b and c"
juce::String spokenList (const juce::StringArray& items)
{
    // An empty list gives empty text and a single item stands alone, so the "and" below has
    // something on both sides.
    if (items.size() < 2)
        return items.joinIntoString ("");
    juce::StringArray head (items);
    head.remove (head.size() - 1);
    return head.joinIntoString (", ") + " and " + items[items.size() - 1];
}

// The column is a pointer to member, so one function serves the LV2 and the CLAP order. It sorts a
// copy: the table keeps its own order, and rows with equal keys stay in it.
std::vector<ParameterInfo> rowsBy (std::uint32_t ParameterInfo::*column)
{
    std::vector<ParameterInfo> rows (params::all().begin(), params::all().end());
    std::stable_sort (rows.begin(), rows.end(), [column] (const auto& a, const auto& b) { return a.*column < b.*column; });
    return rows;
}

// Reads row.maximum as the last position, counting from 0: a maximum of 2 gives three texts. It
// suits only toggles and choices, and both callers rule out continuous rows first.
juce::String positions (const ParameterInfo& row, const juce::String& separator, bool numbered)
{
    juce::StringArray texts;
    for (int i = 0; i <= (int) row.maximum; ++i)
        texts.add ((numbered ? juce::String (i) + " = " : juce::String()) + params::valueToText (row.param, (float) i));
    return texts.joinIntoString (separator);
}

// What a row's values can be, as the user's table says it.
juce::String rangeText (const ParameterInfo& row)
{
    if (row.type != ParameterType::continuous)
        return positions (row, row.type == ParameterType::toggle ? " / " : ", ", false);
    const juce::String unit = row.label != nullptr ? juce::String (" ") + row.label : juce::String();
    // The upper end gets a plus sign only where the range crosses zero: -12 to 12 shows "+12", 20
    // to 500 shows a bare "500".
    auto text = plain (row.minimum) + " – " + (row.minimum < 0.0f && row.maximum > 0.0f ? "+" : "") + plain (row.maximum) + unit;
    // A centre of zero or less adds no mid-travel note.
    if (row.centre > 0.0f)
        text << " (" << params::valueToTextWithUnit (row.param, row.centre) << " at mid-travel)";
    if (row.step > 0.0f)
        text << " (step " << plain (row.step) << ")";
    return text;
}

juce::String parameterTable()
{
    juce::StringArray lines { "| # | Name | ID | Range | Default |", "|---|---|---|---|---|" };
    // Rows stand in table order, but the number shown is the parameter's enum value plus one, not
    // a count of the lines.
    for (const auto& row : params::all())
        lines.add ("| " + juce::String ((int) row.param + 1) + " | " + row.name + " | " + code (row.id) + " | " + rangeText (row)
                   + " | " + params::valueToTextWithUnit (row.param, row.defaultValue) + " |");
    return lines.joinIntoString ("\n");
}

juce::String lv2PortTable()
{
    juce::StringArray lines { "| Index | Symbol | Name | Unit and properties |", "|---|---|---|---|" };
    for (const auto& row : rowsBy (&ParameterInfo::lv2Port))
    {
        // Unit, properties, name and scale points come from the LV2 code itself; only the sentence
        // around them is put together here.
        const auto terms = lv2::controlPortTerms (row);
        juce::StringArray properties;
        for (const auto& property : terms.properties)
            properties.add (code (property));
        juce::String says;
        // The bypass port runs opposite to the parameter: 1 on the port means processing, 0 means
        // the row is on. It therefore gets a sentence of its own instead of the list of parts.
        if (terms.hostBypass)
        {
            says << "the host's bypass (" << code ("lv2:designation lv2:enabled") << ", " << properties.joinIntoString (", ")
                 << "): 1 processes, 0 is " << row.name << " on";
        }
        else
        {
            // Only parts that exist are added, in the order unit, properties, range steps, scale
            // points, so a missing one leaves no stray comma.
            juce::StringArray parts;
            if (terms.unit.isNotEmpty())
                parts.add (code (terms.unit));
            parts.addArray (properties);
            if (terms.rangeSteps > 0)
                parts.add (code ("pprop:rangeSteps") + " " + juce::String (terms.rangeSteps));
            juce::StringArray points;
            // A scale point's place in the list is printed as its port value, so the order of
            // terms.scalePoints matters.
            for (int i = 0; i < terms.scalePoints.size(); ++i)
                points.add (juce::String (i) + " = \"" + terms.scalePoints[i] + "\"");
            if (! points.isEmpty())
                parts.add ("scale points " + points.joinIntoString (", "));
            says = parts.joinIntoString (", ");
        }
        lines.add ("| " + juce::String (row.lv2Port) + " | " + code (lv2::portSymbol (row.param)) + " | " + terms.name + " | " + says + " |");
    }
    return lines.joinIntoString ("\n");
}

juce::String clapIdList()
{
    juce::StringArray items;
    for (const auto& row : rowsBy (&ParameterInfo::clapId))
        items.add (juce::String (row.clapId) + " " + row.name);
    return items.joinIntoString (", ");
}

// The values a preset file's element gives, for the parameters a preset applies.
juce::String presetValueTable()
{
    juce::StringArray lines { "| `id` | Parameter | `value` |", "|---|---|---|" };
    for (const auto& row : params::all())
    {
        if (! params::appliedFromPresets (row.param))
            continue;
        // Positions are numbered here, unlike in the user's table, because a preset file holds the
        // number and not the text.
        const auto values = row.type != ParameterType::continuous
                                ? positions (row, ", ", true)
                                : plain (row.minimum) + " to " + plain (row.maximum)
                                      + (row.label != nullptr ? juce::String (" ") + row.label : juce::String());
        lines.add ("| " + code (row.id) + " | " + row.name + " | " + values + " |");
    }
    return lines.joinIntoString ("\n");
}

// The parameters a factory preset sets (the others keep their values).
juce::String factoryPresetParameters()
{
    juce::StringArray names;
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::sound)
            names.add (row.name);
    return spokenList (names);
}

// The parameters a CLAP host may modulate.
juce::String clapModulatable()
{
    juce::StringArray names;
    for (const auto& row : params::all())
        if (row.isModulatable)
            names.add (row.name);
    return spokenList (names);
}

juce::String fuzzDictionaryIds()
{
    juce::StringArray lines;
    for (const auto& row : params::all())
    {
        // The entry's name is the ID with each capital turned into an underscore and its small
        // letter; the quoted value keeps the ID as it is. "monoFreq" gives
        // id_mono_freq="monoFreq".
        juce::String name;
        for (const auto c : juce::String (row.id))
            name << (juce::CharacterFunctions::isUpperCase (c) ? "_" + juce::String::charToString (juce::CharacterFunctions::toLowerCase (c))
                                                              : juce::String::charToString (c));
        lines.add ("id_" + name + "=\"" + row.id + "\"");
    }
    return lines.joinIntoString ("\n");
}

struct Section
{
    const char* name;
    std::function<juce::String()> text;
};

// A new entry also needs a marker pair in at least one document, or the last check of the test
// fails.
const Section sections[] = {
    { "parameters", parameterTable },
    { "lv2-ports", lv2PortTable },
    { "clap-ids", clapIdList },
    { "clap-modulatable", clapModulatable },
    { "preset-values", presetValueTable },
    { "factory-preset-parameters", factoryPresetParameters },
    { "fuzz-parameter-ids", fuzzDictionaryIds },
};

// The files that may hold sections, with their marker style.
struct Document
{
    juce::File file;
    // The spaces belong to the strings: "<!-- " and " -->" around "clap-ids: begin" must match the
    // file character for character. Dictionaries have nothing to close, so close is empty there.
    juce::String open, close; // around "NAME: begin" and "NAME: end"
};

std::vector<Document> documents()
{
    const juce::File source (HALCYRA_SOURCE_DIR);
    std::vector<Document> found { { source.getChildFile ("README.md"), "<!-- ", " -->" } };
    // docs is searched with its subfolders, the dictionary folder only at its top level.
    for (const auto& md : source.getChildFile ("docs").findChildFiles (juce::File::findFiles, true, "*.md"))
        found.push_back ({ md, "<!-- ", " -->" });
    for (const auto& dict : source.getChildFile ("tests/fuzz/dict").findChildFiles (juce::File::findFiles, false, "*.dict"))
        found.push_back ({ dict, "# ", "" });
    // A directory search promises no order; sorting keeps failures in the same order on every
    // machine.
    std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.file < b.file; });
    return found;
}

// `text` with every section of `name` between its markers as `generated` says, or a
// description of what is wrong with the markers.
struct Rewritten
{
    // Complete only while fault is empty: a begin without its end returns early with the text half
    // built.
    juce::String text;
    int count = 0;
    juce::String fault;
};

// Copies the text piece by piece, swapping what stands between each marker pair for the generated
// content and keeping the markers. Running it on its own result changes nothing, which lets the
// test compare before and after to find stale files.
Rewritten rewrite (const juce::String& text, const Document& doc, const Section& section)
{
    Rewritten out;
    const auto begin = doc.open + section.name + ": begin" + doc.close;
    const auto end = doc.open + section.name + ": end" + doc.close;
    const auto generated = section.text();
    int from = 0;
    for (;;)
    {
        const int at = text.indexOf (from, begin);
        if (at < 0)
            break;
        const int contentStart = at + begin.length();
        const int contentEnd = text.indexOf (contentStart, end);
        if (contentEnd < 0)
        {
            out.fault = "\"" + begin + "\" without its \"" + end + "\"";
            return out;
        }
        // On the first line no newline is found, and -1 + 1 gives 0, the start of the text.
        const int lineStart = text.substring (0, at).lastIndexOfChar ('\n') + 1;
        const auto indent = text.substring (lineStart, at);
        juce::String content;
        // Block form needs both a line break right after the begin marker and nothing but blanks
        // before it. Each line then repeats the indent, and a last break puts the end marker back
        // on its own line.
        if (text[contentStart] == '\n' && indent.trim().isEmpty())
        {
            for (const auto& line : juce::StringArray::fromLines (generated))
                content << "\n" << indent << line;
            content << "\n" << indent;
        }
        else
        {
            content = generated;
        }
        out.text << text.substring (from, contentStart) << content;
        // The search goes on behind the end marker in the source text, so generated content is
        // never scanned for markers.
        from = contentEnd + end.length();
        out.text << end;
        ++out.count;
    }
    out.text << text.substring (from);
    // Catches an end marker without a begin, which the loop above never looks for: one pair plus a
    // stray end counts 2 ends against 1 replacement.
    int ends = 0;
    for (int at = text.indexOf (end); at >= 0; at = text.indexOf (at + 1, end))
        ++ends;
    if (ends != out.count)
        out.fault = "\"" + end + "\" without its \"" + begin + "\"";
    return out;
}
} // namespace

TEST (DocTables, AreWrittenFromTheParameterTable)
{
    // Only the variable's presence counts; setting it to 0 or to nothing turns writing on as well.
    const bool write = std::getenv ("HALCYRA_WRITE_DOCS") != nullptr;
    std::map<juce::String, int> found;
    for (const auto& doc : documents())
    {
        const auto relative = doc.file.getRelativePathFrom (juce::File (HALCYRA_SOURCE_DIR));
        SCOPED_TRACE (relative);
        const auto original = doc.file.loadFileAsString();
        auto text = original;
        // Each section works on the text the previous one left, so a document with several
        // sections is compared and written once.
        for (const auto& section : sections)
        {
            const auto result = rewrite (text, doc, section);
            // Stops the whole test before this document is written; documents earlier in the order
            // may already have been.
            ASSERT_TRUE (result.fault.isEmpty()) << result.fault;
            found[section.name] += result.count;
            text = result.text;
        }

        // A marker of a name this test does not know is a section nobody checks.
        const auto marker = doc.open.trimEnd();
        for (int at = text.indexOf (": begin"); at >= 0; at = text.indexOf (at + 1, ": begin"))
        {
            const int lineStart = text.substring (0, at).lastIndexOfChar ('\n') + 1;
            const auto before = text.substring (lineStart, at);
            // Ordinary prose containing ": begin" is passed over. The marker is compared without
            // its trailing space, so one typed as "<!--name: begin" still counts and is reported
            // as unknown.
            if (! before.contains (marker))
                continue;
            const auto name = before.fromLastOccurrenceOf (doc.open, false, false);
            bool known = false;
            for (const auto& section : sections)
                known = known || name == section.name;
            EXPECT_TRUE (known) << "a section marker of no known table: \"" << name << "\"";
        }

        if (text == original)
            continue;
        // Writing a stale file is no failure, only failing to write it is. The text goes out as
        // UTF-8 without a byte order mark.
        if (write)
            ASSERT_TRUE (doc.file.replaceWithText (text, false, false, "\n")) << relative;
        else
            ADD_FAILURE() << relative << " differs from the parameter table where its markers stand; write it again with "
                          << "HALCYRA_WRITE_DOCS=1 build/test/tests/unit/halcyra_unit_tests --gtest_filter='DocTables.*'";
    }
    // Without this, deleting a marker pair would pass unnoticed, as there would be nothing left to
    // compare. A name never counted reads as 0 from the map.
    for (const auto& section : sections)
        EXPECT_GT (found[section.name], 0) << "no \"" << section.name << "\" section in README.md, docs/ or tests/fuzz/dict";
}
