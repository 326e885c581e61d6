/*
 * Turns the program's arguments into a filled CommandLine, or into one error text, and supplies
 * the help and version texts. The parser walks the arguments once from left to right, first
 * looking each up in a table of switches, then among the options that take a value. It prints
 * nothing and ends nothing: main writes the error with the usage text and exits with 2. Help and
 * version are only flags here, so a bad argument after --help still fails the parse.
 */
#include "CommandLine.h"

#include "JackClient.h"

#include <algorithm>
#include <iterator>

namespace VTX
{
// A repeated option overwrites the earlier one, so the last wins. `error` is written only on the
// paths that return no result.
std::optional<CommandLine> CommandLine::parse (const juce::StringArray& args, juce::String& error)
{
    CommandLine options;
    for (int i = 0; i < args.size(); ++i)
    {
        auto arg = args[i];
        juce::String value;
        bool hasValue = false;
        // Only long options split, at the first '=': "--preset=A=B" gives "--preset" and "A=B",
        // while "-n=x" stays whole and ends as an unknown option.
        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            value = arg.fromFirstOccurrenceOf ("=", false, false);
            arg = arg.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }
        // Advances the loop's own `i`, so the value is not read again as an option. The next
        // argument is taken whatever it looks like: "-p --headless" asks for a preset named
        // "--headless".
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
            {
                error = "option " + arg + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        const auto noValue = [&]() -> bool {
            if (hasValue)
                error = "option " + arg + " takes no value";
            return ! hasValue;
        };

        // The switches: short form, long form, what they set.
        const struct
        {
            const char* shortForm;
            const char* longForm;
            bool CommandLine::*flag;
        } switches[] = { { "-h", "--help", &CommandLine::help },
                         { "-V", "--version", &CommandLine::version },
                         { nullptr, "--headless", &CommandLine::headless },
                         { "-c", "--connect", &CommandLine::connect } };
        // The null test must come before the comparison, as --headless has no short form.
        const auto* which = std::find_if (std::begin (switches), std::end (switches), [&] (const auto& sw) {
            return arg == sw.longForm || (sw.shortForm != nullptr && arg == sw.shortForm);
        });

        if (which != std::end (switches))
        {
            if (! noValue())
                return std::nullopt;
            options.*(which->flag) = true;
        }
        else if (arg == "-n" || arg == "--client-name")
        {
            if (! takeValue())
                return std::nullopt;
            // Trimming serves this test only; the name is stored with its spaces.
            if (value.trim().isEmpty())
            {
                error = "the client name must not be empty";
                return std::nullopt;
            }
            // The limit counts bytes, not characters: with a limit of 63, 32 letters "é" make 64
            // bytes and are refused.
            if (const auto bytes = (int) value.getNumBytesAsUTF8(); bytes > JackClient::longestName())
            {
                error = "the client name is too long: JACK takes at most " + juce::String (JackClient::longestName())
                        + " bytes, and it has " + juce::String (bytes);
                return std::nullopt;
            }
            options.clientName = value;
        }
        else if (arg == "-p" || arg == "--preset")
        {
            if (! takeValue())
                return std::nullopt;
            // Not checked here, so "--preset=" stores an empty name, which still differs from no
            // preset given.
            options.preset = value;
        }
        else
        {
            error = arg.startsWith ("-") ? "unknown option " + arg : "unexpected argument " + arg;
            return std::nullopt;
        }
    }
    return options;
}

juce::String CommandLine::usage()
{
    return "Usage: halcyra [OPTION]...\n"
           "       halcyra render INPUT... (-o OUTPUT | --out-dir DIR) [OPTION]...\n"
           "Halcyra, the stereo-width effect, as a JACK program: two audio inputs, two audio outputs;\n"
           "or on sound files, without JACK (halcyra render --help).\n"
           "\n"
           "  -p, --preset NAME        start with the factory or user preset NAME\n"
           "                           (otherwise with the values of the last run)\n"
           "      --headless           run without a window until SIGINT, SIGTERM or SIGHUP\n"
           "                           (which save the values, as SIGPIPE, SIGUSR1, SIGALRM do)\n"
           "  -n, --client-name NAME   the JACK client's name (default: Halcyra); each name\n"
           "                           remembers its own values, and a second program started\n"
           "                           with a name that runs remembers nothing\n"
           "  -c, --connect            connect the inputs to the first two capture ports and\n"
           "                           the outputs to the first two playback ports\n"
           "  -h, --help               show this help and exit\n"
           "  -V, --version            show the version and exit\n"
           "\n"
           "A JACK server must be running (jackd, or PipeWire's JACK: pw-jack halcyra).\n"
           "The values are kept in ~/.config/Veltrax/Halcyra/Standalone/NAME.xml; the exit\n"
           "status is 1 when they could not be saved (see man halcyra).\n";
}

juce::String CommandLine::versionText()
{
    // The juce::String must come first, since + cannot join two C strings.
    return juce::String ("halcyra ") + JucePlugin_VersionString + "\n";
}
} // namespace VTX
