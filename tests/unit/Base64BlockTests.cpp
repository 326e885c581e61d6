// The checked decoder the LV2 wrapper restores the plug-in's state with.
#include "state/Base64Block.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// MemoryBlock::operator== hands memcmp the null data of an empty block.
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    // Equal sizes are established first, so memcmp reads no further than either block holds.
    return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}
} // namespace

TEST (Base64Block, DecodesWhatJuceEncodes)
{
    // Sizes 0 to 69 cover every remainder by three, so payloads whose last six-bit character is
    // only partly used are tried too.
    juce::Random random (11);
    for (int size = 0; size < 70; ++size)
    {
        juce::MemoryBlock original ((size_t) size);
        random.fillBitsRandomly (original.getData(), original.getSize());
        // The old contents must be replaced entirely, even at size 0, where the result has to be
        // empty.
        juce::MemoryBlock decoded ("old", 3);
        ASSERT_TRUE (VTX::decodeBase64Block (original.toBase64Encoding(), decoded)) << size;
        EXPECT_TRUE (sameBytes (decoded, original)) << size;
    }
}

TEST (Base64Block, RefusesEveryOtherText)
{
    // The length is given because the literal contains zero bytes. Its 12 bytes are 96 bits, hence
    // 16 characters of six bits.
    const juce::MemoryBlock sample ("VC2!\x05\0\0\0<a/>", 12);
    const auto valid = sample.toBase64Encoding(); // "12." and 16 characters
    const auto payload = valid.fromFirstOccurrenceOf (".", false, false);
    ASSERT_EQ (payload.length(), 16);

    struct Case { const char* what; juce::String text; bool accepted; };
    // JUCE's Base64 alphabet includes the dot, so a second one counts as a payload character. Size
    // 13 needs 104 bits, or 18 characters, and the payload has 16; with one dropped, 15 characters
    // carry 90 bits, short of the 96 that size 12 needs.
    const Case cases[] = {
        { "as written", valid, true },
        { "characters past those the size needs are ignored", valid + "AAAA", true },
        { "an empty block", "0.", true },
        { "leading zeros", "012." + payload, true },
        { "empty", "", false },
        { "no dot", payload, false },
        { "no size", "." + payload, false },
        { "negative size", "-1.AAAA", false },
        { "signed size", "+12." + payload, false },
        { "space before the size", " 12." + payload, false },
        { "size near 2^32", "4294967290." + payload, false },
        { "size near 2^63", "9000000000000000000." + payload, false },
        { "size beyond 2^64", "123456789012345678901234567890." + payload, false },
        { "size 2^31, past what setStateInformation takes", "2147483648." + payload, false },
        { "size larger than the payload", "13." + payload, false },
        { "one character short", "12." + payload.dropLastCharacters (1), false },
        { "a character outside the alphabet", "12." + payload.replaceSection (5, 1, "#"), false },
        { "a space in the payload", "12." + payload.replaceSection (5, 1, " "), false },
        { "a second dot ends nothing", "12." + payload + ".", true },
        { "non-ASCII in the payload", "12." + payload + juce::String::fromUTF8 ("\xc3\xa9"), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock block ("old", 3);
        EXPECT_EQ (VTX::decodeBase64Block (c.text, block), c.accepted);
        // A refusal must leave the caller's block as it was, not cleared or partly written.
        if (! c.accepted)
        {
            EXPECT_TRUE (sameBytes (block, juce::MemoryBlock ("old", 3)));
        }
        else if (c.text.startsWith ("12") || c.text.startsWith ("012"))
        {
            // Surplus characters must not lengthen the result, so the text with "AAAA" added still
            // gives the 12 sample bytes. For "0." only the acceptance is checked here.
            EXPECT_TRUE (sameBytes (block, sample));
        }
    }
}
