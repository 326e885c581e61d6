// The standalone program as a user runs it: the built `halcyra` on a JACK server of the
// dummy driver, heard through a probe client.
#include "JackTestSupport.h"

#include "../support/CountedDisplay.h"
#include "../support/TempFolder.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <optional>

using namespace VTX::test;

namespace
{
constexpr double sideLevel = 0.25;


class StandaloneProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTempFolder ("halcyra-standalone");
        ASSERT_TRUE (folder.isDirectory());
        server = std::make_unique<DummyJackServer> (folder);
        ASSERT_TRUE (server->ready()) << server->log();
        serverName = server->name;
    }
    void TearDown() override
    {
        probe.reset();
        server.reset();
        folder.deleteRecursively();
        // Headless, nothing connects to an X server (one going away would end the run).
        EXPECT_EQ (noXServer.connections(), 0) << "a headless run connected to DISPLAY";
    }

    std::map<std::string, std::string> environment (bool withDisplay = false) const
    {
        return { { "JACK_DEFAULT_SERVER", serverName },
                 { "XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toStdString() },
                 { "DISPLAY", withDisplay && std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "" } };
    }

    // Headless runs get a display that counts connections.
    std::unique_ptr<Child> start (std::vector<std::string> args, bool withDisplay = false)
    {
        auto env = environment (withDisplay);
        if (std::find (args.begin(), args.end(), "--headless") != args.end() && noXServer.ok())
            env["DISPLAY"] = noXServer.name();
        args.insert (args.begin(), HALCYRA_STANDALONE);
        return std::make_unique<Child> (args, env, folder.getChildFile ("run-" + juce::String (++runs) + ".log"));
    }

    // Waits for `client`'s ports, patches the probe in and returns the side of what it
    // hears back (half a second: a whole number of periods of both sines).
    std::vector<float> hearSideOf (const std::string& client)
    {
        if (probe == nullptr)
            probe = std::make_unique<Probe> (server->name, sideSines);
        EXPECT_TRUE (probe->opened());
        const bool portsUp = eventually ([&] {
            return jack_port_by_name (probe->jack(), (client + ":out_right").c_str()) != nullptr;
        });
        EXPECT_TRUE (portsUp) << client;
        // The ports exist a moment before the client is active and can be connected.
        const bool patched = portsUp && eventually ([&] { return probe->patch (client); });
        EXPECT_TRUE (patched) << client;
        if (! patched)
            return {};
        const auto heard = probe->record (24000);
        EXPECT_FALSE (heard[0].empty());
        return heard[0].empty() ? std::vector<float>() : sideOf (heard);
    }

    // The program stops cleanly on SIGTERM (or `how`).
    void expectCleanStop (Child& program, int how = SIGTERM)
    {
        program.signal (how);
        const auto code = program.waitFor (std::chrono::seconds (30));
        ASSERT_TRUE (code.has_value()) << "still running after the signal";
        EXPECT_EQ (*code, 0) << program.output();
    }

    juce::File settingsFile (const juce::String& client = "Halcyra") const
    {
        return folder.getChildFile ("config/Veltrax/Halcyra/Standalone/" + client + ".xml");
    }

    CountedDisplay noXServer;
    juce::File folder;
    std::unique_ptr<DummyJackServer> server;
    std::string serverName; // the programs' server, also while none runs
    std::unique_ptr<Probe> probe;
    int runs = 0;
};

std::string settingsWith (const char* presetName, const char* width, const char* monoCheck)
{
    return std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HalcyraStandalone version=\"1\"><PARAMS presetName=\"")
           + presetName + "\"><PARAM id=\"width\" value=\"" + width + "\"/><PARAM id=\"monoCheck\" value=\"" + monoCheck
           + "\"/></PARAMS></HalcyraStandalone>\n";
}
} // namespace

// The defaults fold the 60 Hz side into mono and keep the 1 kHz side at its level;
// "Bass Safe" plays the 1 kHz side at 0.6. Headless and in its window alike.
TEST_F (StandaloneProgram, PlaysTheChainHeadlessAndInItsWindow)
{
    struct Case
    {
        std::vector<std::string> args;
        bool window;
        double sideAt1k;
    };
    std::vector<Case> cases = { { { "--headless" }, false, 1.0 },
                                { { "--headless", "--preset", "Bass Safe" }, false, 0.6 },
                                { { "--preset=Bass Safe" }, true, 0.6 } };
    if (std::getenv ("DISPLAY") == nullptr)
        cases.pop_back(); // the window's case runs on a virtual X server (host.standalone.window)

    for (const auto& c : cases)
    {
        auto program = start (c.args, c.window);
        const auto side = hearSideOf ("Halcyra");
        ASSERT_FALSE (side.empty()) << program->output();
        EXPECT_LT (amplitudeAt (side, 60.0), 0.1 * sideLevel) << c.args.back();
        EXPECT_NEAR (amplitudeAt (side, 1000.0) / sideLevel, c.sideAt1k, 0.01) << c.args.back();
        probe.reset();
        expectCleanStop (*program, c.window ? SIGINT : SIGTERM);
    }
}

// The values and the preset of the last run come back at the next start, the
// monitoring switches off; --preset overrides them; a damaged file is set aside.
TEST_F (StandaloneProgram, RemembersTheLastRunsValues)
{
    {
        auto first = start ({ "--headless", "--preset", "Bass Safe" });
        ASSERT_FALSE (hearSideOf ("Halcyra").empty());
        probe.reset();
        expectCleanStop (*first);
    }
    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("presetName=\"Bass Safe\""));
    {
        auto second = start ({ "--headless" });
        EXPECT_NEAR (amplitudeAt (hearSideOf ("Halcyra"), 1000.0) / sideLevel, 0.6, 0.01) << second->output();
        probe.reset();
        expectCleanStop (*second);
    }

    // Mono Check saved on (by hand) comes back off: the side still plays.
    settingsFile().replaceWithText (settingsWith ("Custom", "1.5", "1"));
    {
        auto third = start ({ "--headless" });
        EXPECT_NEAR (amplitudeAt (hearSideOf ("Halcyra"), 1000.0) / sideLevel, 1.5, 0.02) << third->output();
        probe.reset();
        expectCleanStop (*third);
    }

    // --preset wins over what was remembered.
    {
        auto fourth = start ({ "--headless", "-p", "Init (Neutral)" });
        EXPECT_NEAR (amplitudeAt (hearSideOf ("Halcyra"), 1000.0) / sideLevel, 1.0, 0.01) << fourth->output();
        probe.reset();
        expectCleanStop (*fourth);
    }

    for (const char* damaged : { "not xml at all", "<Other/>", "<HalcyraStandalone/>",
                                 "<HalcyraStandalone><Other/></HalcyraStandalone>" })
    {
        settingsFile().getParentDirectory().deleteRecursively();
        settingsFile().create();
        settingsFile().replaceWithText (damaged);
        auto run = start ({ "--headless" });
        const auto side = hearSideOf ("Halcyra");
        probe.reset();
        expectCleanStop (*run);
        EXPECT_TRUE (run->output().contains ("could not be read")) << run->output();
        const auto aside = settingsFile().getSiblingFile ("Halcyra.damaged.xml");
        ASSERT_TRUE (aside.existsAsFile()) << damaged;
        EXPECT_EQ (aside.loadFileAsString(), juce::String (damaged));
        // The run started on the defaults, and its own values were remembered.
        EXPECT_NEAR (amplitudeAt (side, 1000.0) / sideLevel, 1.0, 0.01) << damaged;
        EXPECT_TRUE (settingsFile().loadFileAsString().contains ("HalcyraStandalone")) << damaged;
    }
}

// A second instance under another name runs beside the first, with values of its own.
TEST_F (StandaloneProgram, RunsASecondInstanceUnderAnotherName)
{
    auto first = start ({ "--headless" });
    auto second = start ({ "--headless", "--client-name", "Halcyra Two", "--preset", "Bass Safe" });
    EXPECT_NEAR (amplitudeAt (hearSideOf ("Halcyra Two"), 1000.0) / sideLevel, 0.6, 0.01) << second->output();
    probe.reset();
    EXPECT_NEAR (amplitudeAt (hearSideOf ("Halcyra"), 1000.0) / sideLevel, 1.0, 0.01) << first->output();
    probe.reset();
    expectCleanStop (*second);
    expectCleanStop (*first);
    EXPECT_TRUE (settingsFile ("Halcyra Two").loadFileAsString().contains ("Bass Safe"));
    EXPECT_FALSE (settingsFile().loadFileAsString().contains ("Bass Safe"));
}

// JACK's block size changes while the program runs: it keeps playing right.
TEST_F (StandaloneProgram, FollowsTheServersBlockSize)
{
    auto program = start ({ "--headless" });
    ASSERT_FALSE (hearSideOf ("Halcyra").empty());
    for (const jack_nframes_t size : { 64u, 1024u })
    {
        ASSERT_EQ (jack_set_buffer_size (probe->jack(), size), 0);
        ASSERT_TRUE (eventually ([&] { return jack_get_buffer_size (probe->jack()) == size; }));
        const auto heard = probe->record (24000);
        ASSERT_FALSE (heard[0].empty()) << size;
        const auto side = sideOf (heard);
        EXPECT_LT (amplitudeAt (side, 60.0), 0.1 * sideLevel) << size;
        EXPECT_NEAR (amplitudeAt (side, 1000.0) / sideLevel, 1.0, 0.01) << size;
    }
    probe.reset();
    expectCleanStop (*program);
}

// --connect patches the system ports; without it nothing is connected.
TEST_F (StandaloneProgram, ConnectsTheSystemPortsOnlyWhenAsked)
{
    Probe looker (server->name, sideSines);
    const auto connectionsOf = [&] (const char* port) {
        const auto** names = jack_port_get_connections (jack_port_by_name (looker.jack(), port));
        juce::StringArray result;
        for (auto** n = names; n != nullptr && *n != nullptr; ++n)
            result.add (*n);
        jack_free (names);
        return result.joinIntoString (",");
    };
    for (const bool connect : { false, true })
    {
        auto program = start (connect ? std::vector<std::string> { "--headless", "--connect" } : std::vector<std::string> { "--headless" });
        // It says it runs once it is active and connected.
        ASSERT_TRUE (eventually ([&] { return program->output().contains ("Halcyra runs as"); })) << program->output();
        EXPECT_EQ (connectionsOf ("Halcyra:in_left"), connect ? "system:capture_1" : "");
        EXPECT_EQ (connectionsOf ("Halcyra:in_right"), connect ? "system:capture_2" : "");
        EXPECT_EQ (connectionsOf ("Halcyra:out_left"), connect ? "system:playback_1" : "");
        EXPECT_EQ (connectionsOf ("Halcyra:out_right"), connect ? "system:playback_2" : "");
        expectCleanStop (*program);
    }
}

// Without a server: headless says so and ends with 1 at once; the window waits and
// connects by itself once a server runs. A lost server ends a headless run with 1.
TEST_F (StandaloneProgram, CopesWithoutAServer)
{
    server.reset();
    {
        // "At once": about as soon as a run that stops after the same start-up for
        // another reason (an unknown preset), however busy the machine; a program that
        // waited for a server would take seconds more.
        const auto timed = [&] (std::vector<std::string> args) {
            const auto began = std::chrono::steady_clock::now();
            auto program = start (std::move (args));
            const auto code = program->waitFor (std::chrono::seconds (60));
            return std::make_tuple (std::move (program), code, std::chrono::steady_clock::now() - began);
        };
        const auto [reference, referenceCode, referenceTime] = timed ({ "--headless", "--preset", "No Such Preset" });
        ASSERT_EQ (referenceCode, std::optional<int> (1)) << reference->output();
        const auto [program, code, time] = timed ({ "--headless" });
        ASSERT_TRUE (code.has_value()) << "hangs without a server";
        EXPECT_EQ (*code, 1);
        EXPECT_LT (time, 2 * referenceTime + std::chrono::seconds (2));
        EXPECT_TRUE (program->output().contains ("No JACK server is running")) << program->output();
        EXPECT_TRUE (program->output().contains ("jackd")) << program->output();
    }

    server = std::make_unique<DummyJackServer> (folder, 256, serverName);
    ASSERT_TRUE (server->ready()) << server->log();
    auto program = start ({ "--headless" });
    ASSERT_FALSE (hearSideOf ("Halcyra").empty());
    probe.reset();
    server->stop();
    const auto code = program->waitFor (std::chrono::seconds (30));
    ASSERT_TRUE (code.has_value()) << "still running after the server stopped";
    EXPECT_EQ (*code, 1);
    EXPECT_TRUE (program->output().contains ("JACK server stopped")) << program->output();

    if (std::getenv ("DISPLAY") != nullptr)
    {
        server.reset();
        auto window = start ({}, true);
        // It tried, said so, and waits.
        ASSERT_TRUE (eventually ([&] { return window->output().contains ("No JACK server is running"); }, std::chrono::seconds (60)))
            << window->output();
        std::this_thread::sleep_for (std::chrono::seconds (1));
        ASSERT_TRUE (window->running()) << window->output();
        server = std::make_unique<DummyJackServer> (folder, 256, serverName);
        ASSERT_TRUE (server->ready()) << server->log();
        EXPECT_FALSE (hearSideOf ("Halcyra").empty()) << window->output();
        probe.reset();
        expectCleanStop (*window);
    }
}

// The command line's answers without a server in sight.
TEST_F (StandaloneProgram, AnswersItsCommandLine)
{
    struct Case
    {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        { { "--help" }, 0, "Usage: halcyra" },
        { { "-h" }, 0, "--client-name NAME" },
        { { "--version" }, 0, "halcyra 1.2.0" },
        { { "--frobnicate" }, 2, "unknown option --frobnicate" },
        { { "stray" }, 2, "Usage: halcyra" },
        { { "--preset" }, 2, "needs a value" },
        { { "--headless=yes" }, 2, "takes no value" },
        { { "--client-name", "" }, 2, "must not be empty" },
        // JACK refuses it (not "no server"); the window would have retried it for good.
        { { "--client-name", std::string (64, 'n') }, 2, "too long: JACK takes at most 63 bytes, and it has 64" },
        { { "--headless", "--preset", "No Such Preset" }, 1, "Supersaw Wide" },
    };
    for (const auto& c : cases)
    {
        auto program = start (c.args);
        const auto code = program->waitFor (std::chrono::seconds (60));
        ASSERT_TRUE (code.has_value()) << c.args[0];
        EXPECT_EQ (*code, c.code) << c.args[0];
        EXPECT_TRUE (program->output().contains (c.says)) << c.args[0] << ": " << program->output();
    }
}

// --connect on a server with fewer system ports than two a side connects what there is
// and says what it could not.
TEST_F (StandaloneProgram, SaysWhatConnectCouldNotConnect)
{
    server.reset();
    server = std::make_unique<DummyJackServer> (folder, 256, std::string(), std::vector<std::string> { "-C", "1", "-P", "0" });
    ASSERT_TRUE (server->ready()) << server->log();
    serverName = server->name;
    auto program = start ({ "--headless", "--connect" });
    ASSERT_TRUE (eventually ([&] { return program->output().contains ("--connect could not connect"); })) << program->output();
    const auto output = program->output();
    EXPECT_TRUE (output.contains ("in_right: the server has no second capture port; out_left: the server has no first "
                                  "playback port; out_right: the server has no second playback port.")) << output;
    Probe looker (server->name, sideSines);
    const auto** connected = jack_port_get_connections (jack_port_by_name (looker.jack(), "Halcyra:in_left"));
    ASSERT_NE (connected, nullptr);
    EXPECT_STREQ (connected[0], "system:capture_1");
    jack_free (connected);
    expectCleanStop (*program);
}

namespace
{
struct Spot
{
    int x = 0, y = 0;
    Spot operator+ (Spot o) const { return { x + o.x, y + o.y }; }
};

// The program's window as the X server shows it, with the real pointer and keyboard
// (XTest) of a user in front of it: a bare X server without a window manager, which
// puts the window where it asks and draws no frame around it.
struct ScreenUser
{
    ScreenUser() : display (XOpenDisplay (nullptr)) {}
    ~ScreenUser()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // The top-left corner of the program's top-level window, once it is on screen: the
    // only mapped window of the editor's width.
    std::optional<Spot> windowOrigin()
    {
        std::optional<Spot> found;
        eventually ([&] {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count);
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes a;
                if (XGetWindowAttributes (display, children[i], &a) != 0 && a.map_state == IsViewable && a.width == 820)
                    found = Spot { a.x, a.y };
            }
            XFree (children);
            return found.has_value();
        });
        return found;
    }

    void move (Spot p)
    {
        XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
        XFlush (display);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    void button (bool down)
    {
        XTestFakeButtonEvent (display, Button1, down ? True : False, CurrentTime);
        XFlush (display);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    void click (Spot p)
    {
        move (p);
        button (true);
        button (false);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    }
    void dragUp (Spot p, int dy)
    {
        move (p);
        button (true);
        for (int step = 1; step <= 6; ++step)
            move ({ p.x, p.y - dy * step / 6 });
        button (false);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    }
    void ctrlZ()
    {
        const auto ctrl = XKeysymToKeycode (display, XK_Control_L), z = XKeysymToKeycode (display, XK_z);
        for (auto [key, down] : { std::pair { ctrl, True }, { z, True }, { z, False }, { ctrl, False } })
        {
            XTestFakeKeyEvent (display, key, down, CurrentTime);
            XFlush (display);
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    }

    Display* display;
};
} // namespace

// A/B and undo in the program's window, heard through JACK: "Bass Safe" in A (the 1 kHz
// side at 0.6), B dragged wider in the window, back to A, Ctrl+Z back to B. The program
// remembers both slots and that B played: the next run plays B, and A is still "Bass
// Safe".
TEST_F (StandaloneProgram, ComparesAndUndoesInItsWindowAndRemembersBothSlots)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "the window's case runs under xvfb-run (host.standalone.window)";
    ScreenUser user;
    ASSERT_NE (user.display, nullptr);
    const auto sideAt1k = [&] { return amplitudeAt (hearSideOf ("Halcyra"), 1000.0) / sideLevel; };
    // What a drag left playing, once the window has taken its last moves (a loaded
    // machine runs them late): two hearings in a row that agree.
    const auto settledSideAt1k = [&] {
        double last = sideAt1k();
        for (int i = 0; i < 10; ++i)
        {
            const double now = sideAt1k();
            if (std::abs (now - last) < 0.003)
                return now;
            last = now;
        }
        return last;
    };
    const Spot slotA { 316, 34 }, slotB { 350, 34 }, widthKnob { 205, 430 };

    double wider = 0.0;
    {
        auto program = start ({ "--preset=Bass Safe" }, true);
        EXPECT_NEAR (sideAt1k(), 0.6, 0.01) << program->output();
        const auto origin = user.windowOrigin();
        ASSERT_TRUE (origin.has_value());
        user.click (*origin + slotB);
        user.dragUp (*origin + widthKnob, 60);
        wider = settledSideAt1k();
        EXPECT_GT (wider, 0.8);
        user.click (*origin + slotA);
        EXPECT_NEAR (sideAt1k(), 0.6, 0.01);
        user.ctrlZ();
        EXPECT_NEAR (sideAt1k(), wider, 0.01);
        probe.reset();
        expectCleanStop (*program, SIGINT);
    }
    const auto remembered = settingsFile().loadFileAsString();
    EXPECT_TRUE (remembered.contains ("<SLOTS version=\"1\" active=\"B\">")) << remembered;
    EXPECT_TRUE (remembered.contains ("<SLOT name=\"A\" presetName=\"Bass Safe\">")) << remembered;
    {
        auto program = start ({}, true);
        EXPECT_NEAR (sideAt1k(), wider, 0.01) << program->output();
        const auto origin = user.windowOrigin();
        ASSERT_TRUE (origin.has_value());
        user.click (*origin + slotA);
        EXPECT_NEAR (sideAt1k(), 0.6, 0.01);
        probe.reset();
        expectCleanStop (*program, SIGINT);
    }
}
