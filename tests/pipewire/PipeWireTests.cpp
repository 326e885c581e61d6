// PipeWire as users run it, on a daemon of the test's own: its own runtime folder and
// configuration (config/: the dummy driver for a clock, no session manager, no
// real-time priorities), so nothing is shared with the machine's PipeWire or with
// another run. The shipped filter-chain example is loaded the way a user loads it (a
// file in pipewire.conf.d), finding the build's LV2 bundle through LV2_PATH; the
// standalone program runs as `pw-jack halcyra` runs it. This program itself runs under
// pw-jack (with-pw-jack.sh): its probe, and every program it starts, use PipeWire's
// JACK library.
#include "../standalone/JackTestSupport.h"

#include "../support/CountedDisplay.h"
#include "../support/TempFolder.h"

#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>

using namespace VTX::test;

namespace
{
constexpr double sideLevel = 0.25;
// The daemon's name (config/pipewire.conf): JACK clients name it as their server.
const std::string daemonName = "pipewire-0";
const juce::File example { HALCYRA_PIPEWIRE_EXAMPLE };

// The filter-chain's two nodes without a session manager have no ports until someone
// configures them, as docs/pipewire.md tells users to: planar floats, two channels.
std::string portConfig (const char* direction)
{
    return std::string ("{ direction = ") + direction
           + " mode = dsp format = { mediaType = audio mediaSubtype = raw format = F32P rate = 48000 channels = 2"
             " position = [ FL FR ] } }";
}

struct Ran
{
    std::optional<int> code;
    std::string output;
};

class PipeWire : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dl_info library {};
        if (dladdr (reinterpret_cast<void*> (&jack_client_open), &library) == 0 || library.dli_fname == nullptr
            || std::string (library.dli_fname).find ("pipewire") == std::string::npos)
            GTEST_SKIP() << "not run with PipeWire's JACK library: run it through pw-jack (Debian package pipewire-jack)";
        for (const char* tool : { "/usr/bin/pipewire", "/usr/bin/pw-cli", "/usr/bin/pw-link" })
            if (::access (tool, X_OK) != 0)
                GTEST_SKIP() << tool << " not found (Debian packages pipewire and pipewire-bin)";

        folder = makeTempFolder ("halcyra-pipewire");
        ASSERT_TRUE (folder.isDirectory());
        const auto runtime = folder.getChildFile ("run");
        ASSERT_TRUE (runtime.createDirectory());
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
        ASSERT_TRUE (juce::File (HALCYRA_PIPEWIRE_CONFIG).copyDirectoryTo (folder.getChildFile ("config")));

        // Every PipeWire program of the test, the daemon, pw-cli, pw-link and the JACK
        // clients, finds the daemon and its configuration here and nowhere else.
        const auto set = [] (const char* name, const juce::File& f) { ::setenv (name, f.getFullPathName().toRawUTF8(), 1); };
        set ("PIPEWIRE_RUNTIME_DIR", runtime);
        set ("XDG_RUNTIME_DIR", runtime);
        set ("PIPEWIRE_CONFIG_DIR", folder.getChildFile ("config"));
        // The plug-in's configuration folder (its presets) in the daemon and the program.
        set ("XDG_CONFIG_HOME", folder.getChildFile ("home-config"));
        // Only the build's bundle: no installed copy stands in for it.
        ::setenv ("LV2_PATH", HALCYRA_LV2_FOLDER, 1);
        // A process whose X server goes away ends (Xlib's rule), and the X library
        // connects to :0 where DISPLAY is unset, where another run's X server may come
        // and go: the daemon and the program see a display that only counts
        // connections, and none may come (the plug-in connects only for an editor).
        ASSERT_TRUE (noXServer.ok());
        ::setenv ("DISPLAY", noXServer.name().c_str(), 1);
        for (const char* name : { "PIPEWIRE_REMOTE", "JACK_DEFAULT_SERVER", "PIPEWIRE_PROPS" })
            ::unsetenv (name);
    }
    void TearDown() override
    {
        probe.reset();
        player.reset();
        if (daemon != nullptr)
        {
            daemon->signal (SIGTERM);
            daemon->waitFor (std::chrono::seconds (5));
        }
        daemon.reset();
        EXPECT_EQ (noXServer.connections(), 0) << "the daemon or a program connected to DISPLAY";
        // A daemon that died leaves its socket, which the framework's folder walk does
        // not list: removed with everything else.
        std::error_code ignored;
        if (folder != juce::File())
            std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
    }

    Ran run (std::vector<std::string> argv)
    {
        const auto log = folder.getChildFile ("command-" + juce::String (++commands) + ".log");
        Child command (std::move (argv), {}, log);
        const auto code = command.waitFor (std::chrono::seconds (10));
        return { code, command.output().toStdString() };
    }

    // Starts a daemon, with the example in its pipewire.conf.d or without, and waits
    // until clients can connect. Where PipeWire cannot start at all the test is
    // skipped; one that starts only without the example fails.
    void startDaemon (bool withExample)
    {
        const auto fragments = folder.getChildFile ("config/pipewire.conf.d");
        fragments.deleteRecursively();
        if (withExample)
        {
            ASSERT_TRUE (fragments.createDirectory());
            ASSERT_TRUE (example.copyFileTo (fragments.getChildFile (example.getFileName())));
        }
        const auto log = folder.getChildFile (withExample ? "pipewire-with-example.log" : "pipewire.log");
        daemon = std::make_unique<Child> (std::vector<std::string> { "/usr/bin/pipewire" }, std::map<std::string, std::string> {}, log);
        const bool up = daemon->started() && eventually ([this] {
            if (! daemon->running())
                return true;
            jack_status_t status {};
            auto* c = jack_client_open ("halcyra-test-ping", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                                        daemonName.c_str());
            if (c == nullptr)
                return false;
            jack_client_close (c);
            return true;
        }) && daemon->running();
        if (up)
            return;
        const auto output = daemon->output().toStdString();
        daemon.reset();
        if (withExample)
        {
            startDaemon (false);
            if (daemon != nullptr)
                FAIL() << "PipeWire starts, but not with " << example.getFullPathName() << ":\n" << output;
            return;
        }
        GTEST_SKIP() << "PipeWire cannot start here (/usr/bin/pipewire):\n" << output;
    }

    // Plays the side sines into `inputs` from one client and records `outputs` with
    // another, patched with pw-link as a user does; returns the side of what comes back
    // (half a second). Two clients: PipeWire 0.3.65 never runs a filter-chain whose
    // output leads back into the client that feeds it.
    std::vector<float> hearSideThrough (const std::array<std::string, 2>& inputs, const std::array<std::string, 2>& outputs)
    {
        if (player == nullptr)
        {
            player = std::make_unique<Probe> (daemonName, sideSines, "player");
            probe = std::make_unique<Probe> (daemonName, sideSines, "recorder");
            EXPECT_TRUE (player->opened() && probe->opened());
            using Link = std::pair<std::string, std::string>;
            for (const auto& [from, to] : { Link { "player:send_left", inputs[0] }, Link { "player:send_right", inputs[1] },
                                            Link { outputs[0], "recorder:return_left" }, Link { outputs[1], "recorder:return_right" } })
            {
                const auto linked = run ({ "/usr/bin/pw-link", from, to });
                EXPECT_EQ (linked.code, 0) << "pw-link " << from << " " << to << ": " << linked.output;
            }
        }
        const auto heard = probe->record (24000);
        EXPECT_FALSE (heard[0].empty()) << "nothing came back in time; the links:\n" << run ({ "/usr/bin/pw-link", "--links" }).output;
        return heard[0].empty() ? std::vector<float>() : sideOf (heard);
    }

    CountedDisplay noXServer;
    juce::File folder;
    std::unique_ptr<Child> daemon;
    std::unique_ptr<Probe> player, probe;
    int commands = 0;
};
} // namespace

// The example as shipped: a sink whose output folds the 60 Hz side into mono and keeps
// the 1 kHz side at its level (the plug-in's defaults); Width set while it plays, as
// docs/pipewire.md shows, doubles the 1 kHz side.
TEST_F (PipeWire, FilterChainExamplePlaysTheEffect)
{
    startDaemon (true);
    if (IsSkipped() || HasFatalFailure())
        return;

    // No session manager: the nodes have ports once configured, once each (configuring
    // a node again makes its ports anew, and the links to the old ones go).
    const bool nodesUp = eventually ([this] {
        const auto listed = run ({ "/usr/bin/pw-cli", "ls", "Node" }).output;
        return listed.find ("\"effect_input.halcyra\"") != std::string::npos
               && listed.find ("\"effect_output.halcyra\"") != std::string::npos;
    });
    ASSERT_TRUE (nodesUp) << run ({ "/usr/bin/pw-cli", "ls", "Node" }).output << daemon->output();
    for (const auto& [node, direction] : { std::pair { "effect_input.halcyra", "Input" }, { "effect_output.halcyra", "Output" } })
    {
        const auto configured = run ({ "/usr/bin/pw-cli", "set-param", node, "PortConfig", portConfig (direction) });
        ASSERT_EQ (configured.code, 0) << configured.output;
    }
    const bool portsUp = eventually ([this] {
        const auto listed = run ({ "/usr/bin/pw-link", "--input", "--output" }).output;
        return listed.find ("effect_input.halcyra:playback_FR") != std::string::npos
               && listed.find ("effect_output.halcyra:output_FR") != std::string::npos;
    });
    ASSERT_TRUE (portsUp) << run ({ "/usr/bin/pw-link", "--input", "--output" }).output << daemon->output();

    const std::array<std::string, 2> inputs { "effect_input.halcyra:playback_FL", "effect_input.halcyra:playback_FR" };
    const std::array<std::string, 2> outputs { "effect_output.halcyra:output_FL", "effect_output.halcyra:output_FR" };
    const auto side = hearSideThrough (inputs, outputs);
    ASSERT_FALSE (side.empty()) << daemon->output();
    EXPECT_LT (amplitudeAt (side, 60.0), 0.1 * sideLevel);
    EXPECT_NEAR (amplitudeAt (side, 1000.0) / sideLevel, 1.0, 0.01);

    const auto set = run ({ "/usr/bin/pw-cli", "set-param", "effect_input.halcyra", "Props", "{ params = [ \"halcyra:width\" 2.0 ] }" });
    ASSERT_EQ (set.code, 0) << set.output;
    const auto wider = hearSideThrough (inputs, outputs);
    ASSERT_FALSE (wider.empty()) << daemon->output();
    // What is left of the 60 Hz side is widened too (an octave under the crossover).
    EXPECT_LT (amplitudeAt (wider, 60.0), 0.1 * amplitudeAt (wider, 1000.0));
    EXPECT_NEAR (amplitudeAt (wider, 1000.0) / sideLevel, 2.0, 0.02);
}

// A copy of the example left behind when the plug-in is removed: PipeWire starts all
// the same, without the sink, and its log says why.
TEST_F (PipeWire, FilterChainExampleWithoutThePluginLeavesPipeWireRunning)
{
    const auto noPlugins = folder.getChildFile ("no-plug-ins");
    ASSERT_TRUE (noPlugins.createDirectory());
    ::setenv ("LV2_PATH", noPlugins.getFullPathName().toRawUTF8(), 1);
    startDaemon (true);
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_EQ (run ({ "/usr/bin/pw-cli", "ls", "Node" }).output.find ("effect_input.halcyra"), std::string::npos);
    EXPECT_TRUE (daemon->output().contains ("https://www.veltrax.example/plugins/halcyra")) << daemon->output();
}

// `pw-jack halcyra`: the program on PipeWire's JACK plays the chain and stops cleanly.
TEST_F (PipeWire, RunsTheProgramAsPwJackStartsIt)
{
    startDaemon (false);
    if (IsSkipped() || HasFatalFailure())
        return;

    Child program ({ HALCYRA_STANDALONE, "--headless" }, {}, folder.getChildFile ("halcyra.log"));
    probe = std::make_unique<Probe> (daemonName, sideSines);
    ASSERT_TRUE (probe->opened());
    const bool portsUp = eventually ([&] { return jack_port_by_name (probe->jack(), "Halcyra:out_right") != nullptr; });
    ASSERT_TRUE (portsUp) << program.output();
    ASSERT_TRUE (eventually ([&] { return probe->patch ("Halcyra"); })) << program.output();
    const auto heard = probe->record (24000);
    ASSERT_FALSE (heard[0].empty()) << program.output();
    const auto side = sideOf (heard);
    EXPECT_LT (amplitudeAt (side, 60.0), 0.1 * sideLevel);
    EXPECT_NEAR (amplitudeAt (side, 1000.0) / sideLevel, 1.0, 0.01);

    probe.reset();
    program.signal (SIGTERM);
    const auto code = program.waitFor (std::chrono::seconds (5));
    ASSERT_TRUE (code.has_value()) << "still running after SIGTERM";
    EXPECT_EQ (*code, 0) << program.output();
}

// The program's own output patched into its own input, as a user may patch a feedback
// loop: PipeWire's JACK then hands that input the output's very buffer. With the probe
// playing into in_left and out_left patched into in_right, in_right holds what out_left
// played a period before, so the two outputs differ (before, in_right played in_left's
// samples: both outputs the same, sample for sample), each 1 kHz sine at the probe's
// level (the chain passes it on at its defaults), and the loop stays bounded.
TEST_F (PipeWire, TheProgramPatchedIntoItselfPlaysAsSeparateBuffers)
{
    startDaemon (false);
    if (IsSkipped() || HasFatalFailure())
        return;

    Child program ({ HALCYRA_STANDALONE, "--headless" }, {}, folder.getChildFile ("halcyra.log"));
    probe = std::make_unique<Probe> (daemonName, sideSines);
    ASSERT_TRUE (probe->opened());
    const bool portsUp = eventually ([&] { return jack_port_by_name (probe->jack(), "Halcyra:out_right") != nullptr; });
    ASSERT_TRUE (portsUp) << program.output();
    const auto wire = [&] (const std::string& from, const std::string& to) {
        return eventually ([&] {
            const auto result = jack_connect (probe->jack(), from.c_str(), to.c_str());
            return result == 0 || result == EEXIST;
        });
    };
    ASSERT_TRUE (wire ("probe:send_left", "Halcyra:in_left"));
    ASSERT_TRUE (wire ("Halcyra:out_left", "Halcyra:in_right"));
    ASSERT_TRUE (wire ("Halcyra:out_left", "probe:return_left"));
    ASSERT_TRUE (wire ("Halcyra:out_right", "probe:return_right"));

    const auto heard = probe->record (24000);
    ASSERT_FALSE (heard[0].empty()) << program.output();
    float peak = 0.0f, difference = 0.0f;
    for (size_t i = 0; i < heard[0].size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (heard[0][i]) && std::isfinite (heard[1][i])) << i;
        peak = std::max ({ peak, std::abs (heard[0][i]), std::abs (heard[1][i]) });
        difference = std::max (difference, std::abs (heard[0][i] - heard[1][i]));
    }
    EXPECT_GT (difference, 0.05f) << "in_right played in_left";
    EXPECT_LT (peak, 1.0f);
    EXPECT_NEAR (amplitudeAt (heard[0], 1000.0) / sideLevel, 1.0, 0.02);
    EXPECT_NEAR (amplitudeAt (heard[1], 1000.0) / sideLevel, 1.0, 0.02);

    probe.reset();
    program.signal (SIGTERM);
    const auto code = program.waitFor (std::chrono::seconds (5));
    ASSERT_TRUE (code.has_value()) << "still running after SIGTERM";
    EXPECT_EQ (*code, 0) << program.output();
}

// 77 when nothing failed but something was skipped, so ctest (SKIP_RETURN_CODE) lists
// the run as skipped instead of passed.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    int result = RUN_ALL_TESTS();
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        result = 77;
    return result;
}
