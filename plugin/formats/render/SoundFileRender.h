#pragma once

#include "state/FileReplacement.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <vector>

struct sf_private_tag;

namespace VTX
{
class WidenerProcessor;

// What the output of a render is written as, where the command line says so: a
// libsndfile major format (SF_FORMAT_WAV, ...) and sample format (SF_FORMAT_PCM_24,
// ...); 0 keeps the input's.
struct OutputFormat
{
    int container = 0;
    int encoding = 0;
};

// One sound file through the processor, as the VST3 edition plays it in a host: the
// processor prepared on its values (so they play from the first sample), then the file
// in blocks of one size (the last one shorter), the output as long as the input.
//
// The file is read with libsndfile and written, in its own format, sample rate and
// sample format unless `format` says otherwise, through a FileReplacement beside the
// output: nothing is left of an output that failed. Integer PCM is written from the
// float output rounded to the nearest step, so an input read as floats and written back
// unchanged comes back bit for bit; what lies beyond full scale is clipped and said.
// Stereo files only.
//
// Threads: one FileRender on one thread; open allocates, renderBlock does not.
class FileRender
{
public:
    FileRender (WidenerProcessor& processor, int blockSize);
    ~FileRender();

    // Opens the input, checks it (a stereo sound file with samples), opens the output's
    // temporary file and prepares the processor. False, with problem(), when the file
    // cannot be rendered; nothing is written then.
    bool open (const juce::File& input, const juce::File& output, OutputFormat format, bool replaceExisting);
    // The next block: false once the input has no more, or on an error (problem()).
    bool renderBlock() noexcept;
    // After the last block: the output closed and moved into place. False, with
    // problem(), when it could not be; the output is then as it was.
    bool finish();
    // Drops the output (an interrupted run): nothing of it stays.
    void abandon();

    const juce::String& problem() const noexcept { return whyNot; }
    // A warning for a file that was written (samples clipped), else empty.
    juce::String warning() const;
    double sampleRate() const noexcept { return rate; }
    std::int64_t framesDone() const noexcept { return frames; }

private:
    bool fail (const juce::String& why);
    void closeFiles();
    void writeIntegers (int numFrames) noexcept;

    WidenerProcessor& widener;
    const int blockFrames;
    juce::File inputFile, outputFile;
    sf_private_tag* in = nullptr;
    sf_private_tag* out = nullptr;
    std::unique_ptr<FileReplacement> replacement;
    bool replace = false;
    int integerBits = 0; // integer PCM out: its bits, written by our rounding; else 0
    bool clipsBeyondFullScale = false;
    double rate = 0.0;
    std::int64_t frames = 0, clipped = 0;
    float peak = 0.0f;
    juce::String whyNot;

    std::vector<float> interleaved;
    std::vector<int> integers;
    std::vector<float> left, right;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE (FileRender)
};

// The libsndfile formats `halcyra render --format` names, and what --bits means for
// them.
struct FormatName
{
    const char* name;
    int container;
    int encoding; // the format's own encoding, or 0 to keep (or pick) a sample format
    const char* extension;
};
const std::vector<FormatName>& formatNames();
// The format an output file name's extension names, if any ("x.flac": FLAC).
const FormatName* formatForExtension (const juce::String& fileName);
} // namespace VTX
