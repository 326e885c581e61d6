#pragma once

// Sound files for the renderer's tests, written and read with libsndfile as the
// program does: a stereo test signal in any format, a file's samples as floats.

#include "TestSignal.h"

#include <sndfile.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace VTX::test
{
struct SoundFile
{
    SF_INFO info {};
    std::vector<float> samples; // interleaved, as libsndfile reads them as floats
    bool ok = false;
};

// Writes `channels`-channel frames (interleaved) in libsndfile's `format`.
inline bool writeSound (const juce::File& file, int format, int rate, int channels, const std::vector<float>& samples)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (f == nullptr)
        return false;
    sf_command (f, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const auto frames = (sf_count_t) samples.size() / channels;
    const bool written = sf_writef_float (f, samples.data(), frames) == frames;
    return sf_close (f) == 0 && written;
}

inline SoundFile readSound (const juce::File& file)
{
    SoundFile s;
    SNDFILE* f = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &s.info);
    if (f == nullptr)
        return s;
    s.samples.resize ((size_t) (s.info.frames * s.info.channels));
    s.ok = sf_readf_float (f, s.samples.data(), s.info.frames) == s.info.frames;
    sf_close (f);
    return s;
}

// The samples as 32-bit integers (libsndfile's scale: the file's bits at the top).
inline std::vector<int> readIntegers (const juce::File& file)
{
    SF_INFO info {};
    SNDFILE* f = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (f == nullptr)
        return {};
    std::vector<int> x ((size_t) (info.frames * info.channels));
    sf_readf_int (f, x.data(), info.frames);
    sf_close (f);
    return x;
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// The index of the first sample whose bits differ, or -1.
inline long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return (long) std::min (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;
    return -1;
}
} // namespace VTX::test
