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
namespace VTX
{
// Far above anything the plug-in writes (2 levels), far below any thread's stack limit.
constexpr int maxXmlDepth = 64;

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF,
// no truncated sequence.
bool isWellFormedUtf8 (const char* bytes, size_t size) noexcept;

// The nesting depth of the root element in `text` (1 for a root without children),
// or -1 when the text is not plainly well-formed XML (ASCII names, white space between
// attributes, quoted values without '<', references that name a character, matching
// end tags, no DOCTYPE, processing instructions only before the root) or nests deeper than `limit` (at most maxXmlDepth). Everything
// accepted here JUCE's parser reads with the same element structure, so this is the
// recursion depth it will reach. Text after the root element is not read (nor by JUCE).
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
// (up to the first zero byte). Additionally the text must be well-formed UTF-8 and
// pass parseUntrustedXml. nullptr for anything else.
std::unique_ptr<juce::XmlElement> xmlFromStateBlock (const void* data, int sizeInBytes);

// Removes text content at every level. A ValueTree has no place for text: fromXml
// skips it, with a debug assertion, so it is dropped before the conversion.
void removeTextElements (juce::XmlElement& element);
} // namespace VTX
