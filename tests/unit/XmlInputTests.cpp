// The gate in front of JUCE's XML parser for text from outside the plug-in.
#include "state/XmlInput.h"

#include <gtest/gtest.h>

using namespace VTX;

namespace
{
int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}
} // namespace

TEST (XmlInput, Utf8MustBeWellFormed)
{
    struct Case { const char* what; std::vector<unsigned char> bytes; bool valid; };
    const Case cases[] = {
        { "empty", {}, true },
        { "ASCII", { 'a', 'b', '<', '>' }, true },
        { "two bytes (e acute)", { 0xc3, 0xa9 }, true },
        { "three bytes (euro)", { 0xe2, 0x82, 0xac }, true },
        { "four bytes (U+1F3B5)", { 0xf0, 0x9f, 0x8e, 0xb5 }, true },
        { "U+10FFFF", { 0xf4, 0x8f, 0xbf, 0xbf }, true },
        { "U+D7FF", { 0xed, 0x9f, 0xbf }, true },
        { "bad continuation", { 0xc3, 0x28 }, false },
        { "overlong two bytes", { 0xc0, 0xaf }, false },
        { "overlong C1", { 0xc1, 0xbf }, false },
        { "overlong three bytes", { 0xe0, 0x80, 0xaf }, false },
        { "overlong four bytes", { 0xf0, 0x80, 0x80, 0xaf }, false },
        { "surrogate U+D800", { 0xed, 0xa0, 0x80 }, false },
        { "above U+10FFFF", { 0xf4, 0x90, 0x80, 0x80 }, false },
        { "F5", { 0xf5, 0x80, 0x80, 0x80 }, false },
        { "FF", { 0xff }, false },
        { "lone continuation", { 'a', 0x80 }, false },
        { "truncated at the end", { 'a', 0xe2, 0x82 }, false },
        { "truncated before ASCII", { 0xe2, 0x82, 'a' }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VTX::isWellFormedUtf8 (reinterpret_cast<const char*> (c.bytes.data()), c.bytes.size()), c.valid) << c.what;
}

// Every accepted document must be read by JUCE with exactly the measured depth; the
// refused ones are broken XML, forms the plug-in never writes, or too deep.
TEST (XmlInput, NestingIsMeasuredAsTheParserWillNestIt)
{
    const auto deep = [] (int levels) {
        return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    };
    struct Case { const char* what; juce::String text; int depth; };
    const Case cases[] = {
        { "empty root", "<PARAMS/>", 1 },
        { "what the plug-in writes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS presetName=\"Init (Neutral)\">\n  <PARAM id=\"air\" value=\"0.0\"/>\n</PARAMS>\n", 2 },
        { "comments, processing instructions before the root, CDATA, text",
          "<!-- c --><?pi x?>\n<R a='1' b = \"2\">text <!-- <x> --> <![CDATA[<z>]]> more</R>", 1 },
        { "processing instruction inside the root (the framework's parser never returns)",
          "<R><?pi x?>text</R>", -1 },
        { "references", "<R v=\"&amp;&lt;&gt;&quot;&apos;&#233;&#x20AC;&unknown;\">&amp;&#10;</R>", 1 },
        { "'>' in values and text", "<R v=\"a>b\">x > y</R>", 1 },
        { "text after the root is not read", "<R/><<<&bad", 1 },
        { "siblings do not nest", "<R><a/><a></a><a/></R>", 2 },
        { "64 deep", deep (64), 64 },
        { "65 deep", deep (65), -1 },
        { "200000 deep", deep (200000), -1 },
        { "DOCTYPE", "<!DOCTYPE R [<!ENTITY e \"<a/>\">]><R>&e;</R>", -1 },
        { "end tag of another name", "<R><a></b></R>", -1 },
        { "unclosed root", "<R><a/>", -1 },
        { "unquoted value", "<R v=1/>", -1 },
        { "'<' in a value", "<R v=\"<a>\"/>", -1 },
        { "attributes without space", "<R a=\"1\"b=\"2\"/>", -1 },
        { "stray quote in a tag", "<R><x \"<a><a>\"/></R>", -1 },
        { "space after '<'", "< R/>", -1 },
        { "reference without ';'", "<R>&amp</R>", -1 },
        { "'&' alone", "<R>a & b</R>", -1 },
        { "reference to NUL", "<R>&#0;</R>", -1 },
        { "reference to a surrogate", "<R>&#xD800;</R>", -1 },
        { "reference above U+10FFFF", "<R>&#x110000;</R>", -1 },
        { "reference with too many digits", "<R>&#0000000000065;</R>", -1 },
        { "entity name running into markup", "<R>&<a><a>;</R>", -1 },
        { "comment inside a tag", "<R <!-- x --> a=\"1\"/>", -1 },
        { "unterminated comment", "<R><!-- </R>", -1 },
        { "unterminated CDATA", "<R><![CDATA[ </R>", -1 },
        { "non-ASCII tag name", juce::String::fromUTF8 ("<R\xc3\xa9/>"), -1 },
        { "text before the root", "x<R/>", -1 },
        { "no root", "<?xml version=\"1.0\"?>", -1 },
        { "empty", "", -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int measured = VTX::xmlNestingDepth (c.text, VTX::maxXmlDepth);
        EXPECT_EQ (measured, c.depth);
        if (measured > 0)
        {
            auto xml = juce::parseXML (c.text);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (depthOf (*xml), measured);
            EXPECT_NE (VTX::parseUntrustedXml (c.text), nullptr);
        }
        else
        {
            EXPECT_EQ (VTX::parseUntrustedXml (c.text), nullptr);
        }
    }
    EXPECT_EQ (VTX::xmlNestingDepth ("<R><a/></R>", 1), -1);
}

TEST (XmlInput, StateBlockUnwrapping)
{
    const juce::String doc = "<PARAMS a=\"1\"/>";
    auto block = [] (const juce::String& text, juce::int64 length, bool zero = true) {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) (juce::uint32) length);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        if (zero)
            out.writeByte (0);
        return out.getMemoryBlock();
    };
    struct Case { const char* what; juce::MemoryBlock data; bool element; };
    const Case cases[] = {
        { "exact", block (doc, doc.length()), true },
        { "longer length", block (doc, 1000000), true },
        { "without the zero", block (doc, doc.length(), false), true },
        { "text stops at the zero byte", [&] { auto b = block (doc, 1000); b.append ("\xff\xfe", 2); return b; }(), true },
        { "cut by the length", block (doc, doc.length() - 1), false },
        { "zero length", block (doc, 0), false },
        { "negative length", block (doc, 0x80000001LL), false },
        { "wrong magic", [&] { auto b = block (doc, doc.length()); static_cast<char*> (b.getData())[0] = 'W'; return b; }(), false },
        { "8 bytes", juce::MemoryBlock ("VC2!\x01\0\0\0", 8), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VTX::xmlFromStateBlock (c.data.getData(), (int) c.data.getSize()) != nullptr, c.element) << c.what;

    EXPECT_EQ (VTX::xmlFromStateBlock (nullptr, 100), nullptr);
}
