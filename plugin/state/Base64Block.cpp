#include "Base64Block.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace VTX
{
namespace
{
// MemoryBlock::toBase64Encoding's alphabet; a character's value is its index.
constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

int valueOf (char c) noexcept
{
    if (c == 0)
        return -1;
    const char* found = std::strchr (alphabet, c);
    return found != nullptr ? (int) (found - alphabet) : -1;
}
} // namespace

bool decodeBase64Block (juce::StringRef text, juce::MemoryBlock& block)
{
    const char* p = text.text.getAddress();
    if (p == nullptr)
        return false;

    // The size: decimal digits only, saturated far above any size that is accepted.
    constexpr std::uint64_t largest = (std::uint64_t) std::numeric_limits<int>::max();
    std::uint64_t size = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9'; ++p)
        size = std::min<std::uint64_t> (size * 10 + (std::uint64_t) (*p - '0'), largest + 1);

    if (p == digits || *p != '.' || size > largest)
        return false;

    const char* characters = ++p;
    for (; *p != 0; ++p)
        if (valueOf (*p) < 0)
            return false;

    // Six bits a character: the characters must carry every bit of the block.
    const auto count = (std::uint64_t) (p - characters);
    if (size * 8 > count * 6)
        return false;

    juce::MemoryBlock decoded ((size_t) size, true);
    size_t bit = 0;
    for (const char* c = characters; c < p && bit < (size_t) size * 8; ++c, bit += 6)
        decoded.setBitRange (bit, 6, valueOf (*c));

    block = std::move (decoded);
    return true;
}
} // namespace VTX
