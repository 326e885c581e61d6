/*
 * Turns the command line into a checked list of jobs, or into one error text. parse first walks
 * the arguments, then tests how the options combine, then resolves format and sample encoding, and
 * last pairs every input with an output path. It stops at the first error and opens no sound file,
 * so whatever depends on an input's content is left to the rendering. The usage text draws its
 * formats and parameters from the same tables that parse consults.
 */
#include "RenderCommand.h"

#include <sndfile.h>

#include <map>

#include <sched.h>

namespace VTX
{
namespace
{
// --bits: the sample format, for the container it goes into (8-bit WAV is unsigned).
std::optional<int> encodingForBits (const juce::String& bits, int container)
{
    const bool unsigned8 = container == SF_FORMAT_WAV || container == SF_FORMAT_W64 || container == SF_FORMAT_RF64;
    const std::map<juce::String, int> encodings { { "8", unsigned8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8 },
                                                  { "16", SF_FORMAT_PCM_16 },
                                                  { "24", SF_FORMAT_PCM_24 },
                                                  { "32", SF_FORMAT_PCM_32 },
                                                  { "float", SF_FORMAT_FLOAT },
                                                  { "double", SF_FORMAT_DOUBLE } };
    // Lower-cased first, so "Float" and "FLOAT" are found as well.
    const auto found = encodings.find (bits.toLowerCase());
    if (found == encodings.end())
        return std::nullopt;
    return found->second;
}

bool formatFits (int container, int encoding)
{
    SF_INFO probe {};
    // libsndfile checks the whole description, not just the format, so the probe needs a plausible
    // channel count and rate. Stereo is what the renderer writes.
    probe.channels = 2;
    probe.samplerate = 48000;
    probe.format = container | encoding;
    return sf_format_check (&probe) != 0;
}

std::optional<int> positiveNumber (const juce::String& text, int most)
{
    // Digits only, which rules out signs, spaces and fractions. The six-character cap keeps the
    // number at 999999 or less, so the conversion cannot overflow; "0" passes here and fails the
    // range test below.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 6)
        return std::nullopt;
    const int n = text.getIntValue();
    if (n < 1 || n > most)
        return std::nullopt;
    return n;
}
} // namespace

int RenderCommand::coresAvailable()
{
    // The affinity mask counts the cores this process may run on: started under taskset with 2 of
    // 16 cores, it yields 2. The system-wide count is used only when the mask cannot be read.
    cpu_set_t cores;
    CPU_ZERO (&cores);
    if (sched_getaffinity (0, sizeof (cores), &cores) == 0 && CPU_COUNT (&cores) > 0)
        return CPU_COUNT (&cores);
    return juce::jmax (1, juce::SystemStats::getNumCpus());
}

// On failure the result is empty and error holds the reason. Options may stand before, between or
// after the inputs; a repeated one overrides the earlier value, except --set, which accumulates in
// order.
std::optional<RenderCommand> RenderCommand::parse (const juce::StringArray& args, juce::String& error)
{
    RenderCommand command;
    juce::StringArray inputs;
    std::optional<juce::String> output, outDir, formatName, bits;
    bool optionsEnd = false;

    for (int i = 0; i < args.size(); ++i)
    {
        auto arg = args[i];
        // A lone "-" is taken as a file name, not as standard input. After "--" everything is an
        // input, which allows names that begin with a dash.
        if (optionsEnd || ! arg.startsWith ("-") || arg == "-")
        {
            inputs.add (arg);
            continue;
        }
        if (arg == "--")
        {
            optionsEnd = true;
            continue;
        }
        juce::String value;
        bool hasValue = false;
        // Only long options carry a value after '='. The split is at the first one, so
        // "--set=width=1.5" becomes the option "--set" with the value "width=1.5".
        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            value = arg.fromFirstOccurrenceOf ("=", false, false);
            arg = arg.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
            {
                error = "option " + arg + " needs a value";
                return false;
            }
            // Advances the outer loop's index, so the value is not read again as an argument. It
            // is taken whatever it looks like, even with a leading dash.
            value = args[++i];
            return true;
        };
        // Compares with arg as it stands now, after any "=value" was cut off. A null short form
        // marks an option that has only a long one.
        const auto is = [&] (const char* shortForm, const char* longForm) {
            return arg == longForm || (shortForm != nullptr && arg == shortForm);
        };

        if (is ("-h", "--help") || is ("-f", "--force") || is ("-q", "--quiet"))
        {
            if (hasValue)
            {
                error = "option " + arg + " takes no value";
                return std::nullopt;
            }
            (is ("-h", "--help") ? command.help : is ("-f", "--force") ? command.force : command.quiet) = true;
            continue;
        }
        const bool takesValue = is ("-o", "--output") || is (nullptr, "--out-dir") || is ("-p", "--preset") || is ("-s", "--set")
                                || is ("-j", "--jobs") || is (nullptr, "--block-size") || is (nullptr, "--format")
                                || is (nullptr, "--bits");
        // Tested before a value is fetched, so an unknown option at the end of the line is
        // reported as unknown and not as lacking a value.
        if (! takesValue)
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (! takeValue())
            return std::nullopt;
        if (is ("-o", "--output"))
            output = value;
        else if (is (nullptr, "--out-dir"))
            outDir = value;
        else if (is ("-p", "--preset"))
            command.preset = value;
        else if (is ("-s", "--set"))
        {
            // readParameterSetting fills in error itself, so it is passed on unchanged.
            const auto setting = readParameterSetting (value, error);
            if (! setting.has_value())
                return std::nullopt;
            command.settings.push_back (*setting);
        }
        else if (is ("-j", "--jobs"))
        {
            const auto n = positiveNumber (value, 1024);
            if (! n.has_value())
            {
                error = "--jobs takes a number from 1 to 1024, not \"" + value + "\"";
                return std::nullopt;
            }
            command.threads = *n;
        }
        else if (is (nullptr, "--block-size"))
        {
            const auto n = positiveNumber (value, 65536);
            if (! n.has_value())
            {
                error = "--block-size takes a number of frames from 1 to 65536, not \"" + value + "\"";
                return std::nullopt;
            }
            command.blockSize = *n;
        }
        else if (is (nullptr, "--format"))
            formatName = value;
        else
            bits = value;
    }
    // Help needs neither input nor output, so it returns before those checks. The loop has run to
    // its end by then, so a bad option beside --help is still an error.
    if (command.help)
        return command;

    if (inputs.isEmpty())
    {
        error = "no input file";
        return std::nullopt;
    }
    // Equal means both were given or neither was; exactly one is required.
    if (output.has_value() == outDir.has_value())
    {
        error = "give either -o OUTPUT (for one input) or --out-dir DIR";
        return std::nullopt;
    }
    if (output.has_value() && inputs.size() > 1)
    {
        error = "-o names the output of one input; " + juce::String (inputs.size()) + " inputs need --out-dir DIR";
        return std::nullopt;
    }

    const FormatName* format = nullptr;
    if (formatName.has_value())
    {
        juce::StringArray known;
        // Runs through the whole table even after a match, so that known is complete for the error
        // text.
        for (const auto& f : formatNames())
        {
            known.add (f.name);
            if (formatName->equalsIgnoreCase (f.name))
                format = &f;
        }
        if (format == nullptr)
        {
            error = "--format takes one of " + known.joinIntoString (", ") + ", not \"" + *formatName + "\"";
            return std::nullopt;
        }
        command.format = { format->container, format->encoding };
    }
    if (bits.has_value())
    {
        // A nonzero encoding in the table means the format fixes its own sample coding, which
        // leaves --bits nothing to choose.
        if (format != nullptr && format->encoding != 0)
        {
            error = juce::String ("--bits does not apply to ") + format->name + ", which codes its own samples";
            return std::nullopt;
        }
        const int container = format != nullptr ? format->container : SF_FORMAT_WAV;
        const auto encoding = encodingForBits (*bits, container);
        if (! encoding.has_value())
        {
            error = "--bits takes 8, 16, 24, 32, float or double, not \"" + *bits + "\"";
            return std::nullopt;
        }
        // The combination can be tested only when --format names the container; otherwise it is
        // the input's, and no input has been opened yet.
        if (format != nullptr && ! formatFits (format->container, *encoding))
        {
            error = juce::String (format->name) + " cannot hold " + *bits + "-bit samples";
            return std::nullopt;
        }
        command.format.encoding = *encoding;
    }

    // getChildFile resolves relative names against this directory and leaves absolute paths as
    // they are.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    for (const auto& input : inputs)
    {
        Job job;
        job.input = cwd.getChildFile (input);
        if (output.has_value())
        {
            job.output = cwd.getChildFile (*output);
            // The output is in the input's format unless --format says otherwise: a name
            // that says another format than the input's would only mislead.
            const auto* named = formatForExtension (job.output.getFileName());
            const auto* inputNamed = formatForExtension (job.input.getFileName());
            // in.wav with -o out.flac is refused unless --format is given. An extension the table
            // does not know, on either side, passes without complaint.
            if (named != nullptr && inputNamed != nullptr && format == nullptr && inputNamed != named)
            {
                error = job.output.getFileName() + " names " + named->name + ", but the output is written in the input's format: "
                        + "add --format " + named->name;
                return std::nullopt;
            }
        }
        else
        {
            // The table's extension is appended as it is, so it has to bring its own dot. Only the
            // file name is kept, which means inputs from different directories can end up with the
            // same output.
            const auto name = format != nullptr ? job.input.getFileNameWithoutExtension() + format->extension
                                                : job.input.getFileName();
            job.output = cwd.getChildFile (*outDir).getChildFile (name);
        }
        command.jobs.push_back (job);
    }
    // Catches a/x.wav and b/x.wav both going to x.wav in the output directory, or x.wav and x.aiff
    // meeting once --format gives them one extension. Two workers would otherwise write the same
    // file at once.
    for (size_t a = 0; a < command.jobs.size(); ++a)
        for (size_t b = a + 1; b < command.jobs.size(); ++b)
            if (command.jobs[a].output == command.jobs[b].output)
            {
                error = command.jobs[a].input.getFullPathName() + " and " + command.jobs[b].input.getFullPathName()
                        + " would both be written to " + command.jobs[a].output.getFullPathName();
                return std::nullopt;
            }

    // Zero can only mean that --jobs was not given, since positiveNumber refuses it. runRender
    // lowers the count to the number of files later.
    if (command.threads == 0)
        command.threads = coresAvailable();
    return command;
}

// Built on each call from the format and parameter tables, so new rows show up here by themselves.
// The block size default in the text is written by hand and has to follow the code.
juce::String RenderCommand::usage()
{
    juce::StringArray formats;
    for (const auto& f : formatNames())
        formats.add (f.name);
    return "Usage: halcyra render INPUT... (-o OUTPUT | --out-dir DIR) [OPTION]...\n"
           "Renders sound files through Halcyra, without JACK: each output in its input's format,\n"
           "sample rate and sample format, as long as the input. Stereo files only.\n"
           "\n"
           "  -o, --output FILE        the output of the one INPUT\n"
           "      --out-dir DIR        each output in DIR, under its input's file name\n"
           "  -p, --preset NAME        start from the factory or user preset NAME (else the defaults)\n"
           "  -s, --set NAME=VALUE     set a parameter (its ID or name) in plain units, over the\n"
           "                           preset: width=1.5, \"Mono Maker=150\", slope=48; repeatable\n"
           "  -j, --jobs N             render N files at once (default: the number of cores)\n"
           "  -f, --force              replace outputs that exist (otherwise they are kept)\n"
           "  -q, --quiet              say nothing but errors\n"
           "      --format NAME        write another format: "
           + formats.joinIntoString (", ") + "\n"
           "      --bits B             write 8, 16, 24, 32-bit integers, float or double\n"
           "      --block-size N       frames per block (default 4096; the output is the same\n"
           "                           for every size)\n"
           "  -h, --help               show this help and exit\n"
           "\n"
           "The parameters:\n  "
           + acceptedParameters().replace ("\n", "\n  ")
           + "\n\n"
             "Exit status: 0 when every file was written, 1 when any was not, 2 for a command line\n"
             "it cannot do (nothing is rendered then).\n";
}
} // namespace VTX
