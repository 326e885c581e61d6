// The gate in front of JUCE's XML parser for text from outside the plug-in.
#include "state/XmlInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace VTX;

namespace
{
// Counts element levels by recursion: an element without child elements gives 1, a parent one more
// than its deepest child. JUCE keeps text as child nodes of their own, so they are skipped;
// otherwise "<R>x</R>" would give 2 instead of 1. Each level costs a stack frame, so this is
// called only on trees whose depth xmlNestingDepth has already accepted.
int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}
} // namespace

// The rows sit on both sides of the limits: ed 9f bf (U+D7FF) passes while ed a0 80 (U+D800)
// fails, and f4 8f bf bf (U+10FFFF) passes while f4 90 80 80 fails.
TEST (XmlInput, Utf8MustBeWellFormed)
{
    // The bytes are unsigned because values such as 0xc3 would be a narrowing error in a braced
    // list of signed chars.
    struct Case { const char* what; std::vector<unsigned char> bytes; bool valid; };
    // An overlong form spends more bytes than its value needs: c0 af, e0 80 af and f0 80 80 af all
    // carry the bits of 0x2f, the one-byte '/', and c1 bf carries 0x7f.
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
    // The length is passed apart from the pointer and no zero follows the bytes. For the empty row
    // data() may be null, so a length of 0 has to be accepted without a read.
    for (const auto& c : cases)
        EXPECT_EQ (VTX::isWellFormedUtf8 (reinterpret_cast<const char*> (c.bytes.data()), c.bytes.size()), c.valid) << c.what;
}

// Every accepted document must be read by JUCE with exactly the measured depth; the
// refused ones are broken XML, forms the plug-in never writes, or too deep.
TEST (XmlInput, NestingIsMeasuredAsTheParserWillNestIt)
{
    // The result nests exactly `levels` elements: deep (2) is "<a><a></a></a>". The rows for 64
    // and 65 pin down where maxXmlDepth starts to refuse.
    const auto deep = [] (int levels) {
        return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    };
    // Gives attributes (2) as " a0='' a1=''". The leading space separates each attribute from what
    // precedes it, and the index keeps the names distinct, so a row of 17 can be refused only for
    // their number.
    const auto attributes = [] (int count) {
        juce::String text;
        for (int i = 0; i < count; ++i)
            text << " a" << i << "=''";
        return text;
    };
    // `depth` counts the root as 1, and -1 stands for a refusal. Text beyond ASCII has to come
    // through String::fromUTF8, since JUCE's plain char pointer constructor is meant for ASCII.
    struct Case { const char* what; juce::String text; int depth; };
    const Case cases[] = {
        { "empty root", "<PARAMS/>", 1 },
        { "16 attributes on each element", "<R" + attributes (16) + "><a" + attributes (16) + "/></R>", 2 },
        { "17 attributes on the root", "<R" + attributes (17) + "/>", -1 },
        { "17 attributes on a child", "<R><a/><a" + attributes (17) + "></a></R>", -1 },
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
        // The limit is an argument, which lets the last check of this test use a smaller one.
        const int measured = VTX::xmlNestingDepth (c.text, VTX::maxXmlDepth);
        EXPECT_EQ (measured, c.depth);
        if (measured > 0)
        {
            // Goes straight to JUCE rather than through the gate, so the measured depth is held
            // against an independent reading of the same text.
            auto xml = juce::parseXML (c.text);
            // An ASSERT, because the next check dereferences the pointer. A failure ends the whole
            // test, so later rows do not run.
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (depthOf (*xml), measured);
            EXPECT_NE (VTX::parseUntrustedXml (c.text), nullptr);
        }
        else
        {
            // Refused text is not handed to juce::parseXML here: on the processing instruction
            // inside the root it would not return.
            EXPECT_EQ (VTX::parseUntrustedXml (c.text), nullptr);
        }
    }
    // The document is two levels deep and well formed, so only the limit of 1 can refuse it; the
    // answer is -1, not a depth cut down to 1.
    EXPECT_EQ (VTX::xmlNestingDepth ("<R><a/></R>", 1), -1);
}

TEST (XmlInput, StateBlockUnwrapping)
{
    // Pure ASCII, so length() in characters (15) is also the number of UTF-8 bytes that the
    // block's length field counts.
    const juce::String doc = "<PARAMS a=\"1\"/>";
    // Builds the four magic bytes, a 32-bit little-endian length, the UTF-8 text and an optional
    // zero byte. The length is given separately from the text so that a row can state a wrong one.
    auto block = [] (const juce::String& text, juce::int64 length, bool zero = true) {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        // Going through uint32 keeps the low 32 bits: 0x80000001 is stored as 01 00 00 80, which
        // reads back as the negative int -2147483647.
        out.writeInt ((int) (juce::uint32) length);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        if (zero)
            out.writeByte (0);
        return out.getMemoryBlock();
    };
    struct Case { const char* what; juce::MemoryBlock data; bool element; };
    // The stated length is only an upper bound: 1000000 is accepted although 16 bytes follow the
    // header, while 14 cuts off the final '>' and leaves broken XML. The 8-byte row is a bare
    // header that promises one byte of text.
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
        // The framework never writes a byte-order mark here, and its parser refuses one
        // too; nothing past the block is read either way.
        { "only a byte-order mark", block (juce::String::fromUTF8 ("\xef\xbb\xbf"), 3, false), false },
        { "a byte-order mark before the document", block (juce::String::fromUTF8 ("\xef\xbb\xbf") + doc, doc.length() + 3), false },
        { "a zero byte first", block (juce::String(), 5), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VTX::xmlFromStateBlock (c.data.getData(), (int) c.data.getSize()) != nullptr, c.element) << c.what;

    EXPECT_EQ (VTX::xmlFromStateBlock (nullptr, 100), nullptr);
    // Backs the byte-order mark rows above: JUCE's parser refuses the same text, so refusing it in
    // the state block loses nothing that JUCE would have read.
    EXPECT_EQ (juce::parseXML (juce::String::fromUTF8 ("\xef\xbb\xbf") + doc), nullptr);
}

// Every number read from outside. Ordinary text reads as JUCE's own parser reads it
// (checked against it); for the rest JUCE's parser is undefined or gives NaN.
TEST (XmlInput, LeadingNumber)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    // `ordinary` marks the rows where String::getDoubleValue must give the same value as well.
    struct Case { juce::String text; double expected; bool ordinary; };
    // Digits and exponent have to be weighed together: 1 followed by 400 zeros and "e-400" is 1,
    // though the digits alone exceed a double. A zero stays 0 under a huge exponent, and an
    // exponent without digits is dropped, so "1e+" is 1. The largest exponents do not fit in 32 or
    // even 64 bits.
    const Case cases[] = {
        { "150 Hz", 150.0, true },
        { "150", 150.0, true },
        { "1k", 1.0, true },
        { "abc", 0.0, true },
        { "", 0.0, true },
        { "   ", 0.0, true },
        { " 2.5", 2.5, true },
        { "\t\n 7", 7.0, true },
        { "-3", -3.0, true },
        { "+4", 4.0, true },
        { "-+4", 0.0, true },
        { "-", 0.0, true },
        { ".", 0.0, true },
        { ".5", 0.5, true },
        { "5.", 5.0, true },
        { "0.3999999761581421", 0.3999999761581421, true },
        { "1e3", 1000.0, true },
        { "1.5E-2", 0.015, true },
        { "1.e2", 100.0, true },
        { "1e", 1.0, true },
        { "1e+", 1.0, true },
        { "2e-x", 2.0, true },
        { "1.5.6", 1.5, true },
        { "0x10", 0.0, true },
        { "1,5", 1.0, true },
        { "inf", inf, true },
        { "-INF", -inf, true },
        { "Infinity", inf, true },
        { "1e308", 1e308, true },
        { "nan", 0.0, false },
        { "-NaN", 0.0, false },
        { "1e9999999999", inf, false },
        { "-1e9999999999", -inf, false },
        { "1e-9999999999", 0.0, false },
        { "0e9999999999", 0.0, false },
        { "2e308", inf, false },
        { "1e-400", 0.0, false },
        { "0.0001e-9999999999", 0.0, false },
        { "1" + juce::String::repeatedString ("0", 400), inf, false },
        { "0." + juce::String::repeatedString ("0", 400) + "1", 0.0, false },
        { "1" + juce::String::repeatedString ("0", 400) + "e-400", 1.0, false },
        { "1e99999999999999999999999999999999", inf, false },
    };
    for (const auto& c : cases)
    {
        // Some rows run to over 400 characters, so the trace shows just the first 40.
        SCOPED_TRACE (c.text.substring (0, 40));
        const auto value = VTX::leadingNumber (c.text);
        // Exact comparison works for the infinities too, and a NaN would fail because it equals
        // nothing. Negative zero equals 0.0, so the sign of a zero is not checked.
        EXPECT_EQ (value, c.expected);
        if (c.ordinary)
        {
            EXPECT_EQ (value, c.text.getDoubleValue());
        }
    }

    // As a float: beyond float range is that infinity, so the conversion is defined.
    EXPECT_EQ (VTX::leadingNumberAsFloat ("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ (VTX::leadingNumberAsFloat ("-1e300"), -std::numeric_limits<float>::infinity());
    // Just below the largest float, about 3.4e38, so it must stay finite.
    EXPECT_EQ (VTX::leadingNumberAsFloat ("3e38"), 3e38f);
    EXPECT_EQ (VTX::leadingNumberAsFloat ("0.4"), 0.4f);
}

// Each case lives in a buffer of exactly its size, so AddressSanitizer sees any read
// past the end.
TEST (XmlInput, DecodeText)
{
    // Writes a byte-order mark and then each unit by shifting, so the result does not depend on
    // the host's byte order: 'a' becomes 61 00 in little-endian and 00 61 in big-endian.
    const auto utf16 = [] (bool littleEndian, std::vector<std::uint16_t> units) {
        std::string bytes = littleEndian ? "\xff\xfe" : "\xfe\xff";
        for (auto u : units)
            bytes += littleEndian ? std::string { (char) (u & 0xff), (char) (u >> 8) } : std::string { (char) (u >> 8), (char) (u & 0xff) };
        return bytes;
    };
    // `bytes` is a std::string so that a row can hold a zero byte, which then needs an explicit
    // length, as in the row of 6 bytes.
    struct Case { const char* what; std::string bytes; juce::String expected; };
    // The pair d83c dfb5 is 0x10000 + (0x3c << 10) + 0x3b5 = U+1F3B5, and a lone half becomes
    // U+FFFD (ef bf bd). Bytes that are not UTF-8 are read as Windows-1252, so 0x80 gives the euro
    // sign. One literal is split before "a" because the hex escape would otherwise take that
    // letter as a digit.
    const Case cases[] = {
        { "empty", "", "" },
        { "only a UTF-8 byte-order mark", "\xef\xbb\xbf", "" },
        { "a UTF-8 byte-order mark and one character", "\xef\xbb\xbf<", "<" },
        { "UTF-8 without a mark", "<R v=\"\xc3\xa9\"/>", juce::String::fromUTF8 ("<R v=\"\xc3\xa9\"/>") },
        { "a UTF-8 mark before UTF-8", "\xef\xbb\xbf<R/>", "<R/>" },
        { "not UTF-8: Windows-1252", "<R v=\"\xe9\x80\"/>", juce::String::fromUTF8 ("<R v=\"\xc3\xa9\xe2\x82\xac\"/>") },
        { "an overlong form is not UTF-8", "a\xc0\xaf", juce::String::fromUTF8 ("a\xc3\x80\xc2\xaf") },
        { "the text ends at a zero byte", std::string ("<R/>\0\xff", 6), "<R/>" },
        { "only a UTF-16 mark", "\xff\xfe", "" },
        { "UTF-16 little-endian", utf16 (true, { '<', 'R', '/', '>' }), "<R/>" },
        { "UTF-16 big-endian", utf16 (false, { '<', 'R', '/', '>' }), "<R/>" },
        { "UTF-16 with an odd last byte", utf16 (true, { 'a' }) + "b", "a" },
        { "a UTF-16 surrogate pair is one character", utf16 (true, { 'a', 0xd83c, 0xdfb5 }), juce::String::fromUTF8 ("a\xf0\x9f\x8e\xb5") },
        { "lone UTF-16 surrogates", utf16 (false, { 0xdfb5, 'a', 0xd83c }), juce::String::fromUTF8 ("\xef\xbf\xbd" "a\xef\xbf\xbd") },
        { "UTF-16 ends at a zero unit", utf16 (true, { 'a', 0, 'b' }), "a" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A std::string keeps a zero after its last byte, which would hide a read one past the
        // end; the vector has no such byte.
        const std::vector<char> exact (c.bytes.begin(), c.bytes.end());
        const auto text = VTX::decodeText (exact.data(), exact.size());
        EXPECT_EQ (text, c.expected);
        // Whichever encoding was detected, the result must satisfy the same UTF-8 check as the
        // first test exercises.
        EXPECT_TRUE (VTX::isWellFormedUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
    // A null pointer gives an empty string even when the size claims 10 bytes.
    EXPECT_EQ (VTX::decodeText (nullptr, 10), juce::String());
}
