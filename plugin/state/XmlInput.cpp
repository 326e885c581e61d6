#include "XmlInput.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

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
// character references that name a character, matching end tags, no DOCTYPE.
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
        for (;;)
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
            if (p == before || ! readName (attribute))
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
    return parseUntrustedXml (juce::String::createStringFromData (data.getData(), (int) data.getSize()));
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

    const auto* text = bytes + 8;
    const auto available = (size_t) juce::jmin (sizeInBytes - 8, (int) length);
    const auto* end = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textSize = end != nullptr ? (size_t) (end - text) : available;

    if (! isWellFormedUtf8 (text, textSize))
        return {};

    return parseUntrustedXml (juce::String::fromUTF8 (text, (int) textSize));
}
void removeTextElements (juce::XmlElement& element)
{
    element.deleteAllTextElements();

    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}
} // namespace VTX
