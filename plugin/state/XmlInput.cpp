#include "XmlInput.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace VTX
{
bool isWellFormedUtf8 (const char* bytes, size_t size) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (bytes);
    size_t i = 0;

    // Each lead byte fixes the allowed range of the first continuation byte; that is
    // what rules out overlong forms (E0, F0), surrogates (ED) and values above
    // U+10FFFF (F4). C0, C1 and F5..FF never start a sequence.
    while (i < size)
    {
        const unsigned char b = s[i];

        if (b < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        unsigned char lo = 0x80, hi = 0xbf;

        if (b >= 0xc2 && b <= 0xdf)      { extra = 1; }
        else if (b == 0xe0)              { extra = 2; lo = 0xa0; }
        else if (b == 0xed)              { extra = 2; hi = 0x9f; }
        else if (b >= 0xe1 && b <= 0xef) { extra = 2; }
        else if (b == 0xf0)              { extra = 3; lo = 0x90; }
        else if (b == 0xf4)              { extra = 3; hi = 0x8f; }
        else if (b >= 0xf1 && b <= 0xf3) { extra = 3; }
        else                             { return false; }

        if (size - i <= (size_t) extra)
            return false;

        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;

        for (int k = 2; k <= extra; ++k)
            if ((s[i + (size_t) k] & 0xc0) != 0x80)
                return false;

        i += (size_t) extra + 1;
    }

    return true;
}

namespace
{
// A recogniser for well-formed XML in the form every XML writer produces: ASCII tag
// and attribute names, white space between attributes, quoted values without '<',
// character references that name a character, matching end tags, no DOCTYPE, at most
// maxXmlAttributesPerElement attributes on an element.
// Everything it accepts, JUCE's parser reads with exactly the same element structure
// (its tokens agree on every byte), so the depth measured here is the recursion depth
// the parser will reach. What it refuses is either broken XML or a form the plug-in
// never writes; refusing it loses nothing. Like JUCE's parser it stops reading at the
// end of the root element.
class Recogniser
{
public:
    explicit Recogniser (const char* text) : p (text) {}

    // The deepest nesting level (the root is 1), or -1 when refused; the scan stops
    // with -1 as soon as the nesting would pass maxDepth.
    int deepestLevel (int maxDepth)
    {
        if (! skipMisc() || ! (p[0] == '<' && isNameChar (p[1])))
            return -1;

        std::array<Name, (size_t) maxXmlDepth> open {};
        const int limit = juce::jmin (maxDepth, maxXmlDepth);
        int depth = 0, deepest = 0;

        for (;;)
        {
            // At '<' followed by a name character: a start tag.
            ++p;
            Name name;
            bool selfClosing = false;
            if (! readName (name) || ! readRestOfStartTag (selfClosing))
                return -1;

            if (depth + 1 > limit)
                return -1;

            deepest = juce::jmax (deepest, depth + 1);

            if (! selfClosing)
                open[(size_t) depth++] = name;

            // Content, until the next start tag or the end of the root element.
            for (;;)
            {
                if (depth == 0)
                    return deepest;

                if (*p == 0)
                    return -1;

                if (*p == '&')
                {
                    if (! readReference())
                        return -1;
                    continue;
                }

                if (*p != '<')
                {
                    ++p;
                    continue;
                }

                if (startsWith ("<!--"))
                {
                    if (! skipPast (4, "-->"))
                        return -1;
                    continue;
                }

                // JUCE 7.0.5's parser never gets past a processing instruction inside
                // an element when text follows it: it skips the instruction, finds
                // text, rolls back to before the instruction and starts over, for
                // ever. The plug-in writes none there, so none is accepted.
                if (startsWith ("<?"))
                    return -1;

                if (startsWith ("<![CDATA["))
                {
                    if (! skipPast (9, "]]>"))
                        return -1;
                    continue;
                }

                if (startsWith ("</"))
                {
                    p += 2;
                    Name closing;
                    if (! readName (closing) || ! closing.equals (open[(size_t) depth - 1]))
                        return -1;
                    skipSpace();
                    if (*p != '>')
                        return -1;
                    ++p;
                    --depth;
                    continue;
                }

                if (isNameChar (p[1]))
                    break;

                return -1;
            }
        }
    }

private:
    struct Name
    {
        const char* start = nullptr;
        size_t length = 0;

        bool equals (const Name& other) const noexcept
        {
            return length == other.length && std::memcmp (start, other.start, length) == 0;
        }
    };

    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static int hexValue (char c) noexcept
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool startsWith (const char* s) const noexcept { return std::strncmp (p, s, std::strlen (s)) == 0; }

    void skipSpace() noexcept
    {
        while (isSpace (*p))
            ++p;
    }

    // Skips `openerLength` characters, then everything up to and including `terminator`.
    bool skipPast (size_t openerLength, const char* terminator) noexcept
    {
        p += openerLength;
        const char* found = std::strstr (p, terminator);
        if (found == nullptr)
            return false;
        p = found + std::strlen (terminator);
        return true;
    }

    // White space, comments and processing instructions (the XML declaration among
    // them), as the parser skips them before and between elements.
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool readName (Name& name) noexcept
    {
        name.start = p;
        while (isNameChar (*p))
            ++p;
        name.length = (size_t) (p - name.start);
        return name.length > 0;
    }

    // At '&': "&name;", "&#digits;" or "&#xhex;" naming a Unicode scalar value.
    // The digit limits are the parser's own, so it reads exactly the same span.
    bool readReference() noexcept
    {
        ++p;

        if (*p == '#')
        {
            ++p;
            std::uint64_t code = 0;
            int digits = 0;

            if (*p == 'x' || *p == 'X')
            {
                ++p;
                for (int v; (v = hexValue (*p)) >= 0; ++p)
                {
                    if (++digits > 8)
                        return false;
                    code = code * 16 + (std::uint64_t) v;
                }
            }
            else
            {
                for (; *p >= '0' && *p <= '9'; ++p)
                {
                    if (++digits > 12)
                        return false;
                    code = code * 10 + (std::uint64_t) (*p - '0');
                }
            }

            if (digits == 0 || *p != ';')
                return false;

            ++p;
            return code >= 1 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
        }

        Name name;
        if (! readName (name) || *p != ';')
            return false;

        ++p;
        return true;
    }

    // After the tag name: attributes, then "/>" or ">".
    bool readRestOfStartTag (bool& selfClosing) noexcept
    {
        for (int attributes = 0;; ++attributes)
        {
            const char* before = p;
            skipSpace();

            if (startsWith ("/>"))
            {
                p += 2;
                selfClosing = true;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                selfClosing = false;
                return true;
            }

            Name attribute;
            if (p == before || attributes == maxXmlAttributesPerElement || ! readName (attribute))
                return false;

            skipSpace();
            if (*p != '=')
                return false;
            ++p;
            skipSpace();

            const char quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            ++p;

            while (*p != quote)
            {
                if (*p == 0 || *p == '<')
                    return false;

                if (*p == '&')
                {
                    if (! readReference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            ++p;
        }
    }

    const char* p;
};
} // namespace

int xmlNestingDepth (const juce::String& text, int limit)
{
    return Recogniser (text.toRawUTF8()).deepestLevel (limit);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (xmlNestingDepth (text, maxXmlDepth) < 1)
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> readUntrustedXmlFile (const juce::File& file, std::uintmax_t maxBytes)
{
    if (file == juce::File())
        return {};

    const std::filesystem::path path (file.getFullPathName().toStdString());
    std::error_code error;
    if (! std::filesystem::is_regular_file (path, error) || error)
        return {};

    const auto size = std::filesystem::file_size (path, error);
    if (error || size > maxBytes)
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    // The file may have grown since its size was read.
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);
    if (data.getSize() > maxBytes)
        return {};

    // Parsed from memory, so a DOCTYPE can never make the parser open files.
    return parseUntrustedXml (decodeText (data.getData(), data.getSize()));
}

std::unique_ptr<juce::XmlElement> xmlFromStateBlock (const void* data, int sizeInBytes)
{
    constexpr std::uint32_t magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    // Read as a signed value, as the framework does: 2^31 and above count as no text.
    const auto length = (std::int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    // The zero byte that ends a text of at most maxXmlDocumentBytes lies within the
    // first maxXmlDocumentBytes + 1 bytes; a larger block is not searched any further.
    const auto* text = bytes + 8;
    const auto available = (size_t) juce::jmin (sizeInBytes - 8, (int) length);
    const auto searched = juce::jmin (available, maxXmlDocumentBytes + 1);
    const auto* end = static_cast<const char*> (std::memchr (text, 0, searched));
    const auto textSize = end != nullptr ? (size_t) (end - text) : available;

    if (textSize > maxXmlDocumentBytes || ! isWellFormedUtf8 (text, textSize))
        return {};

    return parseUntrustedXml (juce::String::fromUTF8 (text, (int) textSize));
}

juce::String decodeText (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes == nullptr || size == 0)
        return {};

    const bool littleEndian16 = size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
    const bool bigEndian16 = size >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff;

    if (littleEndian16 || bigEndian16)
    {
        const auto units = (size - 2) / 2;
        const auto unitAt = [&] (size_t i) {
            const auto* u = bytes + 2 + 2 * i;
            return (std::uint32_t) (littleEndian16 ? (u[0] | (u[1] << 8)) : ((u[0] << 8) | u[1]));
        };

        std::vector<juce::juce_wchar> characters;
        characters.reserve (units + 1);

        for (size_t i = 0; i < units; ++i)
        {
            auto unit = unitAt (i);

            if (unit == 0)
                break;

            if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < units && unitAt (i + 1) >= 0xdc00 && unitAt (i + 1) <= 0xdfff)
                unit = 0x10000 + ((unit - 0xd800) << 10) + (unitAt (++i) - 0xdc00);
            else if (unit >= 0xd800 && unit <= 0xdfff)
                unit = 0xfffd;

            characters.push_back ((juce::juce_wchar) unit);
        }

        characters.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (characters.data()));
    }

    const auto* text = reinterpret_cast<const char*> (bytes);

    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        text += 3;
        size -= 3;
    }

    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, size)))
        size = (size_t) (zero - text);

    if (size == 0)
        return {};

    if (isWellFormedUtf8 (text, size))
        return juce::String::fromUTF8 (text, (int) size);

    std::vector<juce::juce_wchar> characters (size + 1, 0);
    for (size_t i = 0; i < size; ++i)
        characters[i] = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage ((juce::uint8) text[i]);

    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

namespace
{
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

bool startsWithNoCase (const char* text, const char* word) noexcept
{
    for (; *word != 0; ++text, ++word)
        if ((*text | 0x20) != *word)
            return false;
    return true;
}

// Whether a decimal number that std::from_chars found out of range lies above the
// double range rather than below it. With m digits before the point from the first
// significant one (or minus the zeros after the point before it) and exponent e, the
// value lies in [10^(m+e-1), 10^(m+e)): at 1 or above, out of range means too large.
// The exponent saturates, so no run of digits overflows the arithmetic.
bool isAboveRange (const char* mantissa, const char* mantissaEnd, const char* exponent, const char* end) noexcept
{
    const char* p = mantissa;
    while (p < mantissaEnd && *p == '0')
        ++p;

    const char* integerDigits = p;
    while (p < mantissaEnd && isDigit (*p))
        ++p;

    auto magnitude = (std::int64_t) (p - integerDigits);
    if (magnitude == 0 && p < mantissaEnd && *p == '.')
        for (++p; p < mantissaEnd && *p == '0'; ++p)
            --magnitude;

    bool negative = false;
    p = exponent;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';

    std::int64_t power = 0;
    for (; p < end; ++p)
        power = std::min<std::int64_t> (power * 10 + (*p - '0'), 1000000000);

    return magnitude + (negative ? -power : power) > 0;
}
} // namespace

double leadingNumber (juce::StringRef textRef) noexcept
{
    const char* p = textRef.text.getAddress();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    if (p == nullptr)
        return 0.0;

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';

    if (startsWithNoCase (p, "inf"))
        return negative ? -infinity : infinity;

    // Digits with an optional point; at least one digit.
    const char* mantissa = p;
    while (isDigit (*p))
        ++p;
    bool anyDigit = p != mantissa;
    if (*p == '.')
        for (++p; isDigit (*p); ++p)
            anyDigit = true;

    if (! anyDigit)
        return 0.0;

    // An exponent counts only with at least one digit: "1e" and "1e+" are 1.
    const char* mantissaEnd = p;
    const char* exponent = p;
    if (*p == 'e' || *p == 'E')
    {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (isDigit (*q))
        {
            exponent = p + 1;
            for (p = q; isDigit (*p); ++p) {}
        }
    }

    // The span is plain decimal text without a sign, which from_chars reads exactly
    // (correctly rounded, independent of the locale the host has set).
    double value = 0.0;
    const auto result = std::from_chars (mantissa, p, value);

    if (result.ec == std::errc::result_out_of_range)
        value = isAboveRange (mantissa, mantissaEnd, exponent, p) ? infinity : 0.0;
    else if (result.ec != std::errc())
        value = 0.0;

    return negative ? -value : value;
}

bool startsWithNumber (juce::StringRef textRef) noexcept
{
    const char* p = textRef.text.getAddress();
    if (p == nullptr)
        return false;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '-' || *p == '+')
        ++p;
    if (startsWithNoCase (p, "inf"))
        return true;
    if (*p == '.')
        ++p;
    return isDigit (*p);
}

float leadingNumberAsFloat (juce::StringRef text) noexcept
{
    const auto value = leadingNumber (text);
    constexpr auto largest = (double) std::numeric_limits<float>::max();

    if (value > largest)
        return std::numeric_limits<float>::infinity();
    if (value < -largest)
        return -std::numeric_limits<float>::infinity();
    return (float) value;
}
} // namespace VTX
