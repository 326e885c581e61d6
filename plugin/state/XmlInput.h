#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// XML that arrives from outside the plug-in: host state blocks and preset files.
// Both come from files the user (or another program) can edit, so the parser is only
// handed text that cannot hurt the host process:
// - JUCE's XmlDocument recurses once per nesting level (and so do ValueTree::fromXml,
//   createXml and the writers); a few hundred kilobytes of "<a><a><a>..." overflow the
//   stack and crash the host. Documents nested deeper than maxXmlDepth are refused.
// - A document type declaration lets entities expand into elements and text the
//   nesting check never saw; the plug-in never writes one, so documents with one are
//   refused.
// - JUCE keeps every attribute name in one process-wide sorted pool, and each new
//   name is inserted into the middle of an array: the cost grows with the square of
//   the names. A 4 MiB document of short distinct names kept the message thread busy
//   for half a minute. Each element may carry at most maxXmlAttributesPerElement
//   attributes, and a host state block or preset file holds at most
//   maxXmlDocumentBytes.
namespace VTX
{
// Far above anything the plug-in writes (5 levels: a slot's preset values in a host
// state), far below any thread's stack limit.
constexpr int maxXmlDepth = 64;

// The plug-in writes at most two attributes on an element.
constexpr int maxXmlAttributesPerElement = 16;

// A saved state or preset file is a few hundred bytes. This size holds at most about
// 9,000 attribute names or 16,000 elements, which JUCE parses within milliseconds
// whatever their shape.
constexpr size_t maxXmlDocumentBytes = 64 * 1024;

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF,
// no truncated sequence.
bool isWellFormedUtf8 (const char* bytes, size_t size) noexcept;

// The nesting depth of the root element in `text` (1 for a root without children),
// or -1 when the text is not plainly well-formed XML (ASCII names, white space between
// attributes, quoted values without '<', references that name a character, matching
// end tags, no DOCTYPE, processing instructions only before the root), nests deeper
// than `limit` (at most maxXmlDepth) or has an element with more than
// maxXmlAttributesPerElement attributes. Everything accepted here JUCE's parser reads
// with the same element structure, so this is the recursion depth it will reach.
// Text after the root element is not read (nor by JUCE).
int xmlNestingDepth (const juce::String& text, int limit);

// parseXML (text) after the checks above; nullptr when refused or not well-formed.
// Parsing from a string also means no external entity or DTD file is ever opened.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

// The XML document in a small file the user can edit (a preset, a settings file):
// parseUntrustedXml of its text, decoded as JUCE decodes XML files (UTF-8, or UTF-16
// with a byte-order mark). Only a regular file (after following links) of at most
// maxBytes is read: opening a FIFO blocks until someone writes to it, a device such as
// /dev/zero never ends, and a huge file would stall the message thread. nullptr for
// anything else, and for a File() that names nothing.
std::unique_ptr<juce::XmlElement> readUntrustedXmlFile (const juce::File& file, std::uintmax_t maxBytes);

// The XML element in a block of JUCE's binary XML container ("VC2!", 32-bit
// little-endian length, UTF-8 text, zero byte), read as
// juce::AudioProcessor::getXmlFromBinary reads it: more than 8 bytes, the magic, a
// length above 0 as a signed 32-bit value, then min (length, size - 8) bytes of text
// (up to the first zero byte). Additionally the text must be at most
// maxXmlDocumentBytes of well-formed UTF-8 and pass parseUntrustedXml. nullptr for
// anything else.
std::unique_ptr<juce::XmlElement> xmlFromStateBlock (const void* data, int sizeInBytes);

// The text of a file's bytes, decoded as JUCE decodes XML files: UTF-16 after a
// byte-order mark (either byte order), otherwise UTF-8 after an optional byte-order
// mark, and Windows-1252 when the bytes are not well-formed UTF-8. The text ends at
// the first zero character. Unlike juce::String::createStringFromData it never reads
// outside [data, data + size) (that one reads a byte past a buffer holding only a
// UTF-8 byte-order mark), and UTF-16 surrogate pairs become one character (a lone
// surrogate becomes U+FFFD), so the result is always well-formed text.
juce::String decodeText (const void* data, size_t size);

// The leading decimal number of `text`, the way the plug-in reads every number that
// comes from outside (preset files, host state): ASCII white space, an optional sign,
// digits with an optional decimal point, an optional exponent; whatever follows is
// ignored ("150 Hz" is 150, "1k" is 1), and text without a leading number is 0.
// "inf" (any letter case, after an optional sign) is that infinity and "nan" is 0.
// Magnitudes beyond double range give the infinity of that sign, and below it 0.
// Defined for every input: JUCE's own parser (String::getDoubleValue and the
// string-to-number conversion of juce::var) overflows a signed int on a long exponent.
// Never NaN; the caller limits the result to its range.
double leadingNumber (juce::StringRef text) noexcept;

// leadingNumber as a float: magnitudes beyond float range give the infinity of that
// sign, so the conversion is defined for every result.
float leadingNumberAsFloat (juce::StringRef text) noexcept;

// Whether leadingNumber finds a number at the start of the text (after white space, a
// sign, then "inf" or at least one digit), rather than reading 0 for none.
bool startsWithNumber (juce::StringRef text) noexcept;

} // namespace VTX
