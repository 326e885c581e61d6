/*
 * Renders one stereo file at a time: libsndfile reads a block as interleaved floats, the processor
 * changes it in place, and the result goes to a temporary file beside the output. The calls run in
 * order: open, renderBlock until it returns false, then finish, which alone puts the output in
 * place. A false from renderBlock means the end or an error, and problem() tells them apart.
 * Errors go through fail, which keeps the reason and drops the temporary file. Instances share one
 * mutex, held while libsndfile opens a file.
 */
#include "SoundFileRender.h"

#include "PluginProcessor.h"

#include <sndfile.h>

#include <cmath>
#include <mutex>

#include <sys/stat.h>

namespace VTX
{
namespace
{
// The sample formats written by our own rounding, with their bits: libsndfile takes
// them as 32-bit integers and keeps the top bits.
int integerBitsOf (int encoding) noexcept
{
    // A 0 sends renderBlock down its float path, where libsndfile does the conversion; other
    // results choose writeIntegers.
    switch (encoding)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return 8;
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ALAC_16: return 16;
        case SF_FORMAT_ALAC_20: return 20;
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_ALAC_24: return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_ALAC_32: return 32;
        default: return 0;
    }
}

// Formats that hold what lies beyond full scale: floats, and the lossy codecs, which
// code floats.
bool holdsBeyondFullScale (int encoding) noexcept
{
    switch (encoding)
    {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III: return true;
        default: return false;
    }
}

juce::String libraryError (SNDFILE* file)
{
    return juce::String::fromUTF8 (sf_strerror (file)).trimCharactersAtEnd (".").trim();
}

// The output's libsndfile format: the input's, with what the command line changes. A
// container the input's sample format does not fit takes a sample format that keeps as
// much: 24 bits for FLAC from floats or 32 bits, floats elsewhere for a lossy input.
int outputFormat (int inputFormat, OutputFormat wanted)
{
    const int inContainer = inputFormat & SF_FORMAT_TYPEMASK;
    const int inEncoding = inputFormat & SF_FORMAT_SUBMASK;
    const int container = wanted.container != 0 ? wanted.container : inContainer;
    // The byte order belongs to the container, so it carries over only when the container stays
    // the same.
    const int endian = container == inContainer ? (inputFormat & SF_FORMAT_ENDMASK) : 0;
    if (wanted.encoding != 0)
        return container | wanted.encoding | endian;

    // A fixed rate and channel count make this a question about the container and encoding alone;
    // open checks the result again at the file's real rate.
    SF_INFO probe {};
    probe.channels = 2;
    probe.samplerate = 48000;
    probe.format = container | inEncoding | endian;
    if (sf_format_check (&probe))
        return probe.format;
    // Unsigned 8-bit samples become signed ones here: an 8-bit WAV turns into an 8-bit FLAC.
    // Whatever is neither 8-bit nor 16-bit PCM gets 24 bits.
    if (container == SF_FORMAT_FLAC)
        return container | (inEncoding == SF_FORMAT_PCM_S8 || inEncoding == SF_FORMAT_PCM_U8 ? SF_FORMAT_PCM_S8
                            : inEncoding == SF_FORMAT_PCM_16                               ? SF_FORMAT_PCM_16
                                                                                           : SF_FORMAT_PCM_24);
    // An MP3 rendered to WAV becomes a float WAV. An encoding passed on unchanged still has to get
    // through sf_format_check in open.
    return container | (holdsBeyondFullScale (inEncoding) ? SF_FORMAT_FLOAT : inEncoding);
}

// libsndfile keeps the error of the last failed open in one place for every thread:
// opening and reading that error are one step.
std::mutex& opening()
{
    static std::mutex m;
    return m;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    // Device and inode also match when the two paths differ, as with a symbolic or hard link. An
    // output that does not exist yet makes stat fail, and the paths are compared instead.
    struct stat sa {}, sb {};
    if (::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a == b;
}
} // namespace

const std::vector<FormatName>& formatNames()
{
    // Ogg stands here twice, so a container alone does not identify a row. The table lives as long
    // as the process, which keeps the pointers from formatForExtension valid.
    static const std::vector<FormatName> names {
        { "wav", SF_FORMAT_WAV, 0, ".wav" },
        { "flac", SF_FORMAT_FLAC, 0, ".flac" },
        { "aiff", SF_FORMAT_AIFF, 0, ".aiff" },
        { "ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, ".ogg" },
        { "opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, ".opus" },
        { "mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, ".mp3" },
        { "w64", SF_FORMAT_W64, 0, ".w64" },
        { "rf64", SF_FORMAT_RF64, 0, ".rf64" },
        { "caf", SF_FORMAT_CAF, 0, ".caf" },
    };
    return names;
}

const FormatName* formatForExtension (const juce::String& fileName)
{
    auto extension = juce::File (fileName).getFileExtension().toLowerCase();
    if (extension == ".aif")
        extension = ".aiff";
    if (extension == ".oga")
        extension = ".ogg";
    for (const auto& f : formatNames())
        if (extension == f.extension)
            return &f;
    return nullptr;
}

// The interleaved buffers hold two samples a frame: 4096 frames need 8192 entries. Sizing
// everything here lets renderBlock work without allocating.
FileRender::FileRender (WidenerProcessor& processor, int blockSize)
    : widener (processor), blockFrames (blockSize),
      interleaved ((size_t) blockSize * 2), integers ((size_t) blockSize * 2), left ((size_t) blockSize),
      right ((size_t) blockSize)
{
}

FileRender::~FileRender()
{
    // After a successful finish both handles and the replacement are null, so this drops only a
    // render that was not completed.
    abandon();
}

bool FileRender::fail (const juce::String& why)
{
    // The first reason is kept. It is stored before abandon runs, because `why` may refer to text
    // that the replacement owns.
    if (whyNot.isEmpty())
        whyNot = why;
    abandon();
    return false;
}

void FileRender::closeFiles()
{
    if (out != nullptr)
        sf_close (out);
    out = nullptr;
    if (in != nullptr)
        sf_close (in);
    in = nullptr;
}

void FileRender::abandon()
{
    // The files are closed first: sf_close may still write to the descriptor, which has to be open
    // until then.
    closeFiles();
    replacement.reset(); // removes the temporary file
}

bool FileRender::open (const juce::File& input, const juce::File& output, OutputFormat format, bool replaceExisting)
{
    // One object can render file after file, provided finish or abandon has closed the last one:
    // the handles are overwritten below without a check.
    inputFile = input;
    outputFile = output;
    replace = replaceExisting;
    frames = clipped = 0;
    peak = 0.0f;
    whyNot.clear();
    const auto named = input.getFullPathName();

    if (input.isDirectory())
        return fail (named + " is a folder, not a sound file");
    SF_INFO info {};
    juce::String openError;
    {
        const std::lock_guard<std::mutex> one (opening());
        in = sf_open (named.toRawUTF8(), SFM_READ, &info);
        if (in == nullptr)
            openError = libraryError (nullptr);
    }
    if (in == nullptr)
        return fail (named + ": " + (input.existsAsFile() ? "not a sound file libsndfile reads (" + openError + ")"
                                                          : juce::String ("no such file")));
    if (info.frames <= 0)
        return fail (named + " holds no samples");
    if (info.channels != 2)
        return fail (named + " has " + juce::String (info.channels) + (info.channels == 1 ? " channel" : " channels")
                     + ": halcyra render takes stereo files only (make a mono file stereo first, or split a "
                       "multichannel one into stereo pairs)");

    if (! output.getParentDirectory().isDirectory())
        return fail ("the output folder " + output.getParentDirectory().getFullPathName() + " does not exist");
    // Tested before the --force check, so that forcing cannot replace the input, even when the
    // output names it through a link.
    if (sameFile (input, output))
        return fail (output.getFullPathName() + " is the input itself: an input is never written to");
    if (output.exists() && ! replaceExisting)
        return fail (output.getFullPathName() + " exists (--force replaces it)");

    SF_INFO written {};
    written.samplerate = info.samplerate;
    written.channels = 2;
    written.format = outputFormat (info.format, format);
    if (! sf_format_check (&written))
        return fail (output.getFullPathName() + ": libsndfile cannot write this format at " + juce::String (info.samplerate)
                     + " Hz (another --format or --bits may do)");

    // Created only after the checks above, so a refused job makes no temporary file.
    replacement = std::make_unique<FileReplacement> (output);
    if (! replacement->isOpen())
        return fail (replacement->problem());
    {
        const std::lock_guard<std::mutex> one (opening());
        // SF_FALSE keeps sf_close from closing the descriptor, which stays the replacement's to
        // close.
        out = sf_open_fd (replacement->fileDescriptor(), SFM_WRITE, &written, SF_FALSE);
        if (out == nullptr)
            openError = libraryError (nullptr);
    }
    if (out == nullptr)
        return fail (output.getFullPathName() + ": " + openError);
    // A float WAV's peak chunk holds the time it was written: without it a render is the
    // same bytes every time.
    sf_command (out, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);

    // Three ways to write follow from this. 16-bit PCM gives integerBits 16 and our own rounding;
    // float gives 0 and no clipping; µ-law gives 0 with clipping left to libsndfile.
    const int encoding = written.format & SF_FORMAT_SUBMASK;
    integerBits = integerBitsOf (encoding);
    clipsBeyondFullScale = ! holdsBeyondFullScale (encoding);
    if (clipsBeyondFullScale && integerBits == 0)
        sf_command (out, SFC_SET_CLIPPING, nullptr, SF_TRUE); // the other integer codecs (µ-law, ADPCM)

    rate = (double) info.samplerate;
    // blockFrames is the largest block the processor will see; a shorter read gives it a smaller
    // one.
    widener.setPlayConfigDetails (2, 2, rate, blockFrames);
    widener.prepareToPlay (rate, blockFrames);
    return true;
}

bool FileRender::renderBlock() noexcept
{
    if (in == nullptr || out == nullptr)
        return false;
    // Counts are in frames: 4096 frames fill 8192 floats.
    const auto n = (int) sf_readf_float (in, interleaved.data(), blockFrames);
    if (n <= 0)
    {
        // No frames can mean the end or a decoding error, and only sf_error tells which. The
        // message is built before fail closes `in`.
        if (sf_error (in) != SF_ERR_NO_ERROR)
            fail (inputFile.getFullPathName() + ": " + libraryError (in));
        return false;
    }
    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = interleaved[(size_t) (2 * i)];
        right[(size_t) i] = interleaved[(size_t) (2 * i + 1)];
    }
    float* channels[] = { left.data(), right.data() };
    // Refers to our own channels through the buffer's room for channel pointers:
    // nothing is allocated.
    block.setDataToReferTo (channels, 2, n);
    // The block points at `left` and `right`, so the processed samples are found in those same
    // vectors afterwards.
    widener.processBlock (block, noMidi);

    // The peak is taken before clipping, so it can exceed 1.0. A NaN is passed over, because
    // comparing it with the running peak is never true.
    float blockPeak = peak;
    for (int i = 0; i < n; ++i)
    {
        interleaved[(size_t) (2 * i)] = left[(size_t) i];
        interleaved[(size_t) (2 * i + 1)] = right[(size_t) i];
        blockPeak = std::max ({ blockPeak, std::abs (left[(size_t) i]), std::abs (right[(size_t) i]) });
    }
    peak = blockPeak;

    sf_count_t done = 0;
    if (integerBits > 0)
    {
        writeIntegers (n);
        done = sf_writef_int (out, integers.data(), n);
    }
    else
    {
        // Counted before the write, since libsndfile clips internally and does not report how
        // often. Integer output is counted in writeIntegers instead.
        if (clipsBeyondFullScale)
            for (int i = 0; i < 2 * n; ++i)
                clipped += std::abs (interleaved[(size_t) i]) > 1.0f ? 1 : 0;
        done = sf_writef_float (out, interleaved.data(), n);
    }
    // A short write, as on a full disk, ends the render and drops the output.
    if (done != n)
    {
        fail (outputFile.getFullPathName() + ": " + libraryError (out));
        return false;
    }
    frames += n;
    // A decoder may hand fewer frames than asked before the end: the end is a read that
    // gives none.
    return true;
}

void FileRender::writeIntegers (int numFrames) noexcept
{
    // Rounded to the nearest step of the output's bits (halves to even), in double
    // precision; libsndfile keeps the top `integerBits` of each 32-bit value.
    const double scale = std::ldexp (1.0, integerBits - 1);
    // For 16 bits, scale is 32768, the range is -32768 to 32767 and toTop is 65536. A sample of
    // 0.5 becomes 16384, stored as 1073741824, whose top 16 bits are 16384 again.
    const double highest = scale - 1.0, lowest = -scale;
    const double toTop = std::ldexp (1.0, 32 - integerBits);
    for (int i = 0; i < 2 * numFrames; ++i)
    {
        double q = std::nearbyint ((double) interleaved[(size_t) i] * scale);
        // The negated test also catches NaN, which fails both comparisons; it becomes silence and
        // is not counted. At 16 bits a sample of exactly 1.0 gives 32768, one step too high, so it
        // counts as clipped, while -1.0 fits.
        if (! (q <= highest && q >= lowest)) // beyond full scale (or not a number)
        {
            clipped += std::isnan (q) ? 0 : 1;
            q = std::isnan (q) ? 0.0 : (q > highest ? highest : lowest);
        }
        integers[(size_t) i] = (int) (q * toTop);
    }
}

bool FileRender::finish()
{
    if (in == nullptr || out == nullptr)
        return false;
    // Closing can still write data, so its result is checked before the output is replaced. The
    // handle is gone by then, so the message comes from the error number, and clearing `out` keeps
    // abandon from closing it twice.
    const int closed = sf_close (out);
    out = nullptr;
    if (closed != 0)
        return fail (outputFile.getFullPathName() + ": " + juce::String::fromUTF8 (sf_error_number (closed)));
    sf_close (in);
    in = nullptr;
    // The output may have appeared since open looked for it, so the commit is told again whether
    // an existing file may be replaced.
    if (! replacement->commit (replace ? FileReplacement::Existing::replace : FileReplacement::Existing::keep))
        return fail (replacement->problem());
    replacement.reset();
    return true;
}

juce::String FileRender::warning() const
{
    if (clipped == 0)
        return {};
    // The count is of samples over both channels, not frames. A peak of 2.0 reads as +6.0 dBFS.
    return outputFile.getFullPathName() + ": " + juce::String (clipped) + (clipped == 1 ? " sample" : " samples")
           + " clipped at full scale (peak +" + juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dBFS); "
           + "lower Output, or write floats (--bits float)";
}
} // namespace VTX
