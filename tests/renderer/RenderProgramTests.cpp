// `halcyra render` as a user runs it: the built program on sound files, what it writes,
// what it says and its exit status.
#include "SoundFiles.h"

#include "../support/ScopedMount.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// POSIX leaves the declaration of environ to the program that uses it; the last test hands it to
// posix_spawn so that the child gets this process's environment.
extern char** environ;

using namespace VTX::test;

namespace
{
// code stays -1 when the program could not be started. None of the tests expects that status, so a
// failed start shows as a wrong exit code rather than as an empty, successful run.
struct Run
{
    int code = -1;
    juce::String output; // standard output and error together
};

// The program, its output in a pipe (not a terminal).
Run render (const juce::StringArray& args)
{
    // The arguments go to the program one by one, with no shell between, so paths and values with
    // spaces such as "Pad Spread" need no quoting here.
    juce::StringArray command { HALCYRA_STANDALONE, "render" };
    command.addArray (args);
    juce::ChildProcess child;
    Run run;
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Reading comes before waiting: this call returns when the program closes its end of the pipe.
    // Waiting first could block both sides, the program on a full pipe and the test on its exit.
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.code = (int) child.getExitCode();
    return run;
}

juce::String quoted (const juce::String& s)
{
    // Within single quotes a shell takes everything literally except the quote itself, so each one
    // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    return "'" + s.replace ("'", "'\\''") + "'";
}

// gtest builds a new fixture for each test, so each one works in a folder of its own and can reuse
// names such as in.wav or out without meeting another test's files.
class RenderProgram : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test's body, so no test writes to a folder that
    // was not made.
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }
    void TearDown() override
    {
        // The mount has to go before the folder is deleted, because a directory that is still a
        // mount point cannot be removed.
        mount.reset();
        folder.deleteRecursively();
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    // A stereo file of the test signal.
    juce::File make (const juce::String& name, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT, int rate = 48000,
                     double seconds = 0.5, float level = 0.5f)
    {
        // seconds * rate is cut to whole frames: the defaults give 0.5 * 48000 = 24000 stereo
        // frames. The check below is an EXPECT because gtest's ASSERT macros return without a
        // value, which a function returning a File cannot do.
        const auto f = file (name);
        EXPECT_TRUE (writeSound (f, format, rate, 2, testSignal ((std::int64_t) (seconds * rate), rate, level))) << name;
        return f;
    }

    // Every file in the folder (hidden ones too) with its size: what a run left.
    juce::String listing (const juce::File& in) const
    {
        // The search goes into subfolders, and names are relative to the folder given. They are
        // sorted because a directory is read in no fixed order, and two listings are compared as
        // strings. An empty folder gives an empty string, which the stop test waits on and checks
        // for.
        juce::StringArray names;
        for (const auto& f : in.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (f.getRelativePathFrom (in) + " " + juce::String (f.getSize()));
        names.sort (false);
        return names.joinIntoString (", ");
    }

    const juce::File folder = makeTempFolder ("halcyra-render");
    // Empty except while the full-disk case has a file system mounted on its output folder. Being
    // declared after folder, it is also destroyed before it.
    std::optional<ScopedMount> mount;
};
} // namespace

// Each output is in its input's format, sample rate, channel count and sample format,
// as long as the input. Integer outputs are the float output rounded to their steps: a
// 24-bit FLAC's output equals the render of the same samples as floats, to the bit.
TEST_F (RenderProgram, WritesEachFileInItsInputsFormat)
{
    struct Case
    {
        const char* name;
        int format;
        int rate;
        int bits; // of the integers it holds; 0 for floats and lossy codecs
    };
    const Case cases[] = {
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 0 },
        { "cd.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 16 },
        { "hires.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 24 },
        { "studio.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 24 },
        { "lossy.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 0 },
    };
    // The program does not create the output folder itself; a missing one is an error, as
    // BadInputAndFullDisksLoseNothing checks.
    ASSERT_TRUE (file ("out").createDirectory());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = make (c.name, c.format, c.rate);
        // Read back from the file instead of reusing the test signal: storing it as 16-bit or
        // Vorbis has already changed the samples, and the comparison further down must start from
        // what the program was given.
        const auto in = readSound (input);
        ASSERT_TRUE (in.ok);
        const auto run = render ({ input.getFullPathName(), "--out-dir", path ("out"), "--set", "width=1.5", "--set", "air=0.4" });
        ASSERT_EQ (run.code, 0) << run.output;
        EXPECT_EQ (run.output, "");
        const auto out = readSound (file ("out").getChildFile (c.name));
        ASSERT_TRUE (out.ok);
        EXPECT_EQ (out.info.format, in.info.format);
        EXPECT_EQ (out.info.samplerate, c.rate);
        EXPECT_EQ (out.info.channels, 2);
        EXPECT_EQ (out.info.frames, in.info.frames);
        // Only integer files have steps to round to. The float and Vorbis cases end with the
        // checks of format, rate, channels and length.
        if (c.bits == 0)
            continue;

        // The same samples as floats, rendered to a float WAV, then rounded.
        const auto asFloats = file ("asFloats.wav");
        // A float holds integers of up to 24 bits exactly, so this copy has the same sample values
        // as the 16- or 24-bit input and any difference must come from the rendering or the
        // rounding.
        ASSERT_TRUE (writeSound (asFloats, SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.rate, 2, in.samples));
        // --force is needed from the second integer case on, when rendered.wav is still there from
        // the one before.
        ASSERT_EQ (render ({ asFloats.getFullPathName(), "-o", path ("rendered.wav"), "--force", "--set", "width=1.5", "--set", "air=0.4" }).code, 0);
        const auto rendered = readSound (file ("rendered.wav"));
        const auto integers = readIntegers (file ("out").getChildFile (c.name));
        ASSERT_EQ (integers.size(), rendered.samples.size());
        // Full scale in steps: 2^15 = 32768 for 16 bits, 2^23 = 8388608 for 24 bits.
        const double scale = std::ldexp (1.0, c.bits - 1);
        long differing = 0;
        for (size_t i = 0; i < integers.size(); ++i)
        {
            // For 16 bits, 0.5 becomes 16384, while 1.0 becomes 32768 and is held at 32767, the
            // highest step; the lowest is -32768. With the default rounding mode nearbyint takes
            // ties to the even step, so 2.5 steps become 2.
            const auto expected = std::clamp (std::nearbyint ((double) rendered.samples[i] * scale), -scale, scale - 1.0);
            // readIntegers gives the file's bits at the top of 32, so they are shifted down first:
            // a 16-bit 16384 arrives as 1073741824 and >> 16 restores it. Differences are counted,
            // so a mismatch gives one failure instead of one for each sample.
            differing += (double) (integers[i] >> (32 - c.bits)) != expected ? 1 : 0;
        }
        EXPECT_EQ (differing, 0);
    }

    // --format and --bits: 24-bit FLAC in, float WAV out, as the float render.
    ASSERT_EQ (render ({ path ("hires.flac"), "--out-dir", path ("out"), "--format", "wav", "--bits", "float", "--set", "width=1.5",
                         "--set", "air=0.4" })
                   .code,
               0);
    // The new format changes the extension, so this output lies beside the out/hires.flac written
    // in the loop and the run needs no --force.
    const auto converted = readSound (file ("out/hires.wav"));
    EXPECT_EQ (converted.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ (converted.info.samplerate, 96000);
    ASSERT_EQ (writeSound (file ("asFloats.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 2, readSound (file ("hires.flac")).samples), true);
    ASSERT_EQ (render ({ path ("asFloats.wav"), "-o", path ("rendered.wav"), "--force", "--set", "width=1.5", "--set", "air=0.4" }).code, 0);
    // firstDifference compares bits, not values, so even 0.0 against -0.0 would count; -1 means
    // equal length and equal bits.
    EXPECT_EQ (firstDifference (converted.samples, readSound (file ("rendered.wav")).samples), -1);
}

// Six files on four jobs: each as it renders alone; nothing said when not on a
// terminal; on one, a progress line and a summary.
TEST_F (RenderProgram, RendersManyFilesAtOnceEachAsAlone)
{
    juce::StringArray inputs;
    // The takes differ in length (0.3 to 0.8 s) and level (0.2 to 0.7), so output written under
    // the wrong name or mixed between jobs cannot match. Their lengths add up to the 3.3 s that
    // the summary line is checked for.
    for (int i = 0; i < 6; ++i)
        inputs.add (make ("take" + juce::String (i) + ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 0.3 + 0.1 * i, 0.2f + 0.1f * (float) i)
                        .getFullPathName());
    for (const auto* dir : { "alone", "together" })
        ASSERT_TRUE (file (dir).createDirectory());
    // The reference: one process for each file, with one job, so nothing is shared between
    // renders.
    for (const auto& input : inputs)
        ASSERT_EQ (render ({ input, "--out-dir", path ("alone"), "--jobs", "1", "--preset", "Pad Spread" }).code, 0);

    // A copy, because inputs alone is needed again for the terminal run.
    auto args = inputs;
    args.addArray ({ "--out-dir", path ("together"), "--jobs", "4", "--preset", "Pad Spread" });
    const auto run = render (args);
    EXPECT_EQ (run.code, 0);
    EXPECT_EQ (run.output, "") << "not a terminal: nothing but errors";
    for (int i = 0; i < 6; ++i)
    {
        const auto name = "take" + juce::String (i) + ".wav";
        // The whole files are compared, headers included, so nothing in them may depend on the
        // number of jobs or on when a file was rendered.
        EXPECT_TRUE (bytesOf (file ("together").getChildFile (name)) == bytesOf (file ("alone").getChildFile (name))) << name;
    }

    // On a terminal (script(1) gives it one).
    juce::String line = quoted (HALCYRA_STANDALONE) + " render";
    // script runs the line through a shell, so each path has to be quoted, unlike the arguments
    // render() passes.
    for (const auto& a : inputs)
        line << " " << quoted (a);
    // The folder still holds the six files of the previous run, hence --force. No preset is given
    // here, as only the messages and the exit status of this run are checked.
    line << " --out-dir " << quoted (path ("together")) << " --force";
    juce::ChildProcess onTerminal;
    // -e makes script return the command's own exit status, which is checked below; -q drops
    // script's start and end messages, -c gives the command, and the typescript goes to /dev/null.
    ASSERT_TRUE (onTerminal.start (juce::StringArray { "script", "-qec", line, "/dev/null" }));
    const auto said = onTerminal.readAllProcessOutput();
    EXPECT_EQ (onTerminal.getExitCode(), 0u) << said;
    EXPECT_TRUE (said.contains ("Rendered 6 of 6 files: 3.3 s of audio in")) << said;
    EXPECT_TRUE (said.contains ("x real time")) << said;
}

// Whatever is wrong with a file: a message naming it and the cause, exit status 1, no
// output (nothing left in the output folder), the input as it was; the other files are
// written.
TEST_F (RenderProgram, BadInputAndFullDisksLoseNothing)
{
    const auto good = make ("good.wav");
    struct Case
    {
        const char* what;
        // A function rather than a ready list, because the loop empties the output folder before
        // each case: whatever a case needs in there must be made after that and just before the
        // run.
        std::function<juce::StringArray()> prepare; // the arguments; empty: not possible here
        const char* says;
    };
    const auto out = file ("out");
    const Case cases[] = {
        { "not a sound file", [&] { file ("noise.wav").replaceWithText ("RIFF and then nothing a sound file holds");
                                    return juce::StringArray { path ("noise.wav"), "--out-dir", path ("out") }; },
          "noise.wav: not a sound file libsndfile reads" },
        { "an empty file", [&] { file ("empty.wav").create(); return juce::StringArray { path ("empty.wav"), "--out-dir", path ("out") }; },
          "empty.wav: not a sound file" },
        { "no samples", [&] { writeSound (file ("silent.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, {});
                              return juce::StringArray { path ("silent.wav"), "--out-dir", path ("out") }; },
          "silent.wav holds no samples" },
        { "a missing file", [&] { return juce::StringArray { path ("missing.wav"), "--out-dir", path ("out") }; },
          "missing.wav: no such file" },
        { "mono", [&] { writeSound (file ("mono.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, std::vector<float> (4800, 0.1f));
                        return juce::StringArray { path ("mono.wav"), "--out-dir", path ("out") }; },
          "mono.wav has 1 channel: halcyra render takes stereo files only" },
        { "5.1", [&] { writeSound (file ("surround.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 6, std::vector<float> (6 * 4800, 0.1f));
                       return juce::StringArray { path ("surround.wav"), "--out-dir", path ("out") }; },
          "surround.wav has 6 channels" },
        { "a missing output folder", [&] { return juce::StringArray { path ("good.wav"), "--out-dir", path ("nowhere") }; },
          "the output folder " },
        { "an existing output, without --force", [&] { out.getChildFile ("good.wav").replaceWithText ("mine");
                                                       return juce::StringArray { path ("good.wav"), "--out-dir", path ("out") }; },
          "out/good.wav exists (--force replaces it)" },
        { "the input as its output", [&] { return juce::StringArray { path ("good.wav"), "-o", path ("good.wav"), "--force" }; },
          "good.wav is the input itself" },
        { "a read-only output, with --force", [&] { out.getChildFile ("good.wav").replaceWithText ("mine");
                                                    ::chmod (out.getChildFile ("good.wav").getFullPathName().toRawUTF8(), 0444);
                                                    return juce::StringArray { path ("good.wav"), "--out-dir", path ("out"), "--force" }; },
          "out/good.wav is read-only" },
        { "a full disk",
          [&] {
              // Less room than the output needs: it runs out half-way.
              mount.emplace (ScopedMount::tmpfs (out, 128));
              // Mounting can be refused, for instance for lack of privileges. The empty list then
              // tells the loop to note the case and go on instead of failing.
              if (! mount->ok())
                  return juce::StringArray();
              // The output has 24000 frames * 2 channels * 4 bytes = 192000 bytes of samples, so
              // the size given to the mount must stay below that for the disk to fill while they
              // are written.
              return juce::StringArray { path ("good.wav"), "--out-dir", path ("out") };
          },
          "No space left on device" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The case before may have left a mount or a read-only file in out. The mount is taken
        // away first, so that the steps after it work on the real folder: make it writable, delete
        // it, create it anew.
        mount.reset();
        out.setReadOnly (false, true);
        out.deleteRecursively();
        ASSERT_TRUE (out.createDirectory());
        const auto args = c.prepare();
        if (args.isEmpty())
        {
            std::cout << "[   NOTE   ] " << c.what << ": not possible here (no mount)\n";
            continue;
        }
        // Both snapshots are taken after prepare(), so a file the case put there itself belongs to
        // the expected state: "good.wav 4" for the one holding "mine".
        const auto inputBytes = bytesOf (good);
        const auto before = listing (out);
        const auto run = render (args);
        EXPECT_EQ (run.code, 1) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        // The message has to give the full path, not just the file's name.
        EXPECT_TRUE (run.output.contains (folder.getFullPathName())) << run.output;
        // The same names and sizes as before: neither a partial output nor a temporary file
        // remains, and an existing output is still there.
        EXPECT_EQ (listing (out), before);
        EXPECT_TRUE (bytesOf (good) == inputBytes);
    }
    // The full-disk case comes last, so its mount is still in place when the loop ends and has to
    // go before the folder is used again.
    mount.reset();

    // The others are written, the run still ends with 1.
    out.setReadOnly (false, true);
    out.deleteRecursively();
    ASSERT_TRUE (out.createDirectory());
    // mono.wav is still there from its case above, since only out is emptied. It comes first, so
    // good.wav is written only if the run goes on after a failure.
    const auto run = render ({ path ("mono.wav"), path ("good.wav"), "--out-dir", path ("out") });
    EXPECT_EQ (run.code, 1);
    EXPECT_TRUE (readSound (out.getChildFile ("good.wav")).ok);
    EXPECT_EQ (listing (out).upToFirstOccurrenceOf (" ", false, false), "good.wav");
}

// An integer output clips only with a warning naming the file and the peak; floats
// keep what lies beyond full scale, and nothing is said.
TEST_F (RenderProgram, ClipsIntegersOnlyWithAWarning)
{
    make ("loud.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 0.5, 0.9f);
    // With neither --format nor --bits the output takes the input's 16-bit format, which cannot
    // hold what this gain pushes past full scale.
    auto run = render ({ path ("loud.wav"), "-o", path ("loud-out.wav"), "--set", "output=6" });
    EXPECT_EQ (run.code, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("warning: " + path ("loud-out.wav") + ": ")) << run.output;
    EXPECT_TRUE (run.output.contains ("clipped at full scale (peak +")) << run.output;

    run = render ({ path ("loud.wav"), "-o", path ("loud-float.wav"), "--bits", "float", "--set", "output=6" });
    EXPECT_EQ (run.code, 0) << run.output;
    EXPECT_EQ (run.output, "");
    const auto floats = readSound (file ("loud-float.wav"));
    // A peak above 1.0 shows that the gain really leads past full scale here, so the silence of
    // this run means that nothing was clipped, not that nothing was loud.
    EXPECT_GT (*std::max_element (floats.samples.begin(), floats.samples.end()), 1.0f);

    // A quiet one: no warning.
    make ("quiet.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 0.5, 0.2f);
    run = render ({ path ("quiet.wav"), "-o", path ("quiet-out.wav") });
    EXPECT_EQ (run.code, 0);
    EXPECT_EQ (run.output, "");
}

// What the command line says; nothing is rendered when it is wrong (exit 2). Values by
// ID or name, in any letter case, as the parameter's text rule reads them.
TEST_F (RenderProgram, AnswersItsCommandLine)
{
    const auto input = make ("in.wav").getFullPathName();
    const auto out = path ("out.wav");
    struct Case
    {
        juce::StringArray args;
        int code;
        // A part of the message, searched in both output streams together, so it matches whether
        // the program prints it as help or as an error.
        const char* says;
    };
    // Some rows repeat a command to check another part of its message: loudness=3 must name the
    // unknown parameter and also list the known ones with their ranges. In the row with in.wav
    // twice, both inputs lead to the same name in the output folder.
    const Case cases[] = {
        { { "--help" }, 0, "--set NAME=VALUE" },
        { { input, "-o", out, "--set", "loudness=3" }, 2, "no parameter \"loudness\"" },
        { { input, "-o", out, "--set", "loudness=3" }, 2, "monoFreq (Mono Maker): a number from 20.0 Hz to 500 Hz" },
        { { input, "-o", out, "--set", "width=wide" }, 2, "\"wide\" is no value for width (Width), which takes a number from 0.00 to 2.00" },
        { { input, "-o", out, "--set", "width=3" }, 2, "no value for width" },
        { { input, "-o", out, "--set", "slope=96" }, 2, "one of 12 dB/oct, 24 dB/oct, 48 dB/oct (or 12, 24, 48)" },
        { { input, "-o", out, "--set", "width" }, 2, "--set takes NAME=VALUE" },
        { { input, "-o", out, "--preset", "No Such Preset" }, 2, "Supersaw Wide" },
        { { input }, 2, "give either -o OUTPUT" },
        { { input, input, "-o", out }, 2, "need --out-dir" },
        { { input, "-o", path ("out.flac") }, 2, "add --format flac" },
        { { input, "-o", out, "--format", "tape" }, 2, "--format takes one of wav, flac" },
        { { input, "-o", out, "--format", "flac", "--bits", "32" }, 2, "flac cannot hold 32-bit samples" },
        { { input, "-o", out, "--jobs", "0" }, 2, "--jobs takes" },
        { { input, path ("in.wav"), "--out-dir", folder.getFullPathName() }, 2, "would both be written to" },
        { { "--frobnicate" }, 2, "unknown option --frobnicate" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = render (c.args);
        EXPECT_EQ (run.code, c.code) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        if (c.code != 0)
        {
            // None of the commands so far may render, so an out.wav found here comes from the one
            // just run.
            EXPECT_FALSE (file ("out.wav").exists());
        }
    }

    // One value, written each way: one output.
    const juce::StringArray sameValues[] = {
        { "--set", "slope=48", "--set", "monoFreq=150", "--set", "monoGuard=on" },
        { "--set", "Slope=48 dB/oct", "--set", "Mono Maker=150 Hz", "--set", "MONO GUARD=1" },
        { "-s", "slope= 48 ", "-s", "mono maker=150.0", "-s", "monoguard=true" },
    };
    // Holds the first spelling's output; the others are compared with it. The first pass compares
    // the file with itself.
    juce::MemoryBlock first;
    for (const auto& values : sameValues)
    {
        // Each spelling writes to the same out.wav, so from the second on --force is needed.
        auto args = juce::StringArray { input, "-o", out, "--force" };
        args.addArray (values);
        const auto run = render (args);
        ASSERT_EQ (run.code, 0) << run.output;
        if (first.isEmpty())
            first = bytesOf (file ("out.wav"));
        EXPECT_TRUE (bytesOf (file ("out.wav")) == first) << values.joinIntoString (" ");
    }
}

// The block size changes nothing of the output.
TEST_F (RenderProgram, BlockSizeDoesNotChangeTheOutput)
{
    make ("in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 0.4);
    juce::MemoryBlock reference;
    // The input has 0.4 * 48000 = 19200 frames. 4096 and 37 do not divide that, leaving 2816 and
    // 34 frames at the end; 1 is the smallest step and 65536 is longer than the whole file. The
    // first size gives the reference.
    for (const char* size : { "4096", "1", "37", "65536" })
    {
        SCOPED_TRACE (size);
        const auto run = render ({ path ("in.wav"), "-o", path ("out.wav"), "--force", "--block-size", size,
                                   "--set", "monoFreq=300", "--set", "monoGuard=1", "--set", "width=2" });
        ASSERT_EQ (run.code, 0) << run.output;
        if (reference.isEmpty())
            reference = bytesOf (file ("out.wav"));
        EXPECT_TRUE (bytesOf (file ("out.wav")) == reference);
    }
}

// SIGTERM (or Ctrl+C) mid-run: the files being rendered are dropped, nothing of them
// stays, exit 1.
TEST_F (RenderProgram, AStoppedRunLeavesNoPartialOutput)
{
    // 30 s at 48000 Hz are 1440000 frames, and with --block-size 1 they are rendered one at a
    // time, which keeps the run busy long enough for the signal to arrive in the middle.
    make ("long.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 30.0);
    ASSERT_TRUE (file ("out").createDirectory());
    const auto log = file ("run.log");
    // render() returns only after the program has ended; here its process ID is needed while it
    // runs, so it is spawned directly.
    const std::string program (HALCYRA_STANDALONE), input = path ("long.wav").toStdString(), to = path ("out").toStdString();
    std::vector<std::string> args { program, "render", input, "--out-dir", to, "--block-size", "1" };
    // The pointers lead into the strings in args, so args must be complete before they are taken
    // and must not change or go away before the spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back (nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Standard error (descriptor 2) goes to a file that can be read after the exit. The log lies
    // outside out, so it does not show in the listings of that folder.
    posix_spawn_file_actions_addopen (&actions, 2, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, 0 for success, and does not report through -1
    // and errno.
    ASSERT_EQ (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy (&actions);

    // Until its temporary file is there.
    for (int i = 0; i < 1000 && listing (file ("out")).isEmpty(); ++i)
        juce::Thread::sleep (10);
    // The wait ends after 1000 * 10 ms, about 10 s, if no file appears. This is an EXPECT so that
    // the test goes on in that case too and the child is still signalled and waited for.
    EXPECT_FALSE (listing (file ("out")).isEmpty());
    ::kill (pid, SIGTERM);
    int status = 0;
    // waitpid also collects the ended child. WIFEXITED then tells an exit by the program's own
    // decision from a death by the signal, which is what SIGTERM causes when it is not handled.
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 1) << status;
    EXPECT_TRUE (log.loadFileAsString().contains ("stopped by")) << log.loadFileAsString();
    EXPECT_EQ (listing (file ("out")), "");
}
