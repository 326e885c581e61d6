// What the standalone program keeps between runs, as a user meets it: a write that
// fails, a name per file, the signals that end it, the leftovers of a killed run.
#include "JackTestSupport.h"

#include "../support/ScopedMount.h"
#include "../support/TempFolder.h"

#include <sys/stat.h>

using namespace VTX::test;

namespace
{
class StandaloneSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTempFolder ("halcyra-settings");
        ASSERT_TRUE (folder.isDirectory());
        server = std::make_unique<DummyJackServer> (folder);
        ASSERT_TRUE (server->ready()) << server->log();
    }
    void TearDown() override
    {
        mount.reset();
        server.reset();
        ::chmod (settingsFolder().getFullPathName().toRawUTF8(), 0755);
        folder.deleteRecursively();
    }

    // The program, with `wrapper` before it (prlimit, nohup).
    std::unique_ptr<Child> start (std::vector<std::string> args, std::vector<std::string> wrapper = {})
    {
        args.insert (args.begin(), HALCYRA_STANDALONE);
        args.insert (args.begin(), wrapper.begin(), wrapper.end());
        const std::map<std::string, std::string> environment {
            { "JACK_DEFAULT_SERVER", server->name },
            { "XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toStdString() },
            { "DISPLAY", "" }
        };
        return std::make_unique<Child> (args, environment, folder.getChildFile ("run-" + juce::String (++runs) + ".log"));
    }
    // Started and running as a JACK client.
    std::unique_ptr<Child> startRunning (std::vector<std::string> args, std::vector<std::string> wrapper = {})
    {
        auto program = start (std::move (args), std::move (wrapper));
        EXPECT_TRUE (eventually ([&] { return program->output().contains ("Halcyra runs as"); })) << program->output();
        return program;
    }
    // The exit code after `how`; -1 while it still runs.
    static int stop (Child& program, int how = SIGTERM)
    {
        program.signal (how);
        return program.waitFor (std::chrono::seconds (10)).value_or (-1);
    }
    // One headless run with the preset, stopped; its exit code.
    int runWith (const char* preset, const juce::String& client = "Halcyra")
    {
        auto program = startRunning ({ "--headless", "--client-name", client.toStdString(), "--preset", preset });
        return stop (*program);
    }

    juce::File settingsFolder() const { return folder.getChildFile ("config/Veltrax/Halcyra/Standalone"); }
    juce::File settingsFile (const juce::String& fileName = "Halcyra.xml") const
    {
        return settingsFolder().getChildFile (fileName);
    }
    static bool holdsPreset (const juce::File& file, const juce::String& preset)
    {
        return file.loadFileAsString().contains ("presetName=\"" + preset + "\"");
    }
    // The settings folder's entries, hidden ones included, sorted.
    juce::String entries() const
    {
        juce::StringArray names;
        for (const auto& f : settingsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names.joinIntoString (", ");
    }

    juce::File folder;
    std::unique_ptr<DummyJackServer> server;
    std::optional<ScopedMount> mount;
    int runs = 0;
};

// Whether process `pid` has a handler for `signal` (its SigCgt mask in /proc).
bool catches (pid_t pid, int signal)
{
    std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("SigCgt:", 0) == 0)
            return ((std::stoull (line.substr (7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    return false;
}
} // namespace

// A save that fails keeps the good file, says so once on standard error (a run lasting
// past the first save every two seconds tries twice), and ends the run with 1; nothing
// is left beside the file.
TEST_F (StandaloneSettings, AFailedWriteKeepsTheGoodFileAndSaysSo)
{
    ASSERT_EQ (runWith ("Bass Safe"), 0);
    juce::MemoryBlock good;
    ASSERT_TRUE (settingsFile().loadFileAsData (good));
    ASSERT_TRUE (holdsPreset (settingsFile(), "Bass Safe"));
    const auto leftBehind = entries();

    struct Case
    {
        const char* what;
        std::vector<std::string> wrapper;
        std::function<bool()> prepare; // false: not possible here
        const char* says;
    };
    const auto asRoot = ::geteuid() == 0;
    const Case cases[] = {
        // Its output through a pipe: the limit would cut the log file too.
        { "a 200-byte file size limit",
          { "/bin/bash", "-c", "exec /usr/bin/prlimit --fsize=200 \"$0\" \"$@\" > >(exec cat) 2>&1" }, [] { return true; },
          "the file size limit (200 bytes) was reached" },
        { "a read-only file (0444)", {}, [&] { return ::chmod (settingsFile().getFullPathName().toRawUTF8(), 0444) == 0; },
          "is read-only" },
        { "a read-only folder", {},
          [&] {
              if (! asRoot)
                  return ::chmod (settingsFolder().getFullPathName().toRawUTF8(), 0555) == 0;
              mount.emplace (ScopedMount::readOnly (settingsFolder()));
              return mount->ok();
          },
          asRoot ? "is read-only" : "no file can be created in" },
        { "a full disk", {},
          [&] {
              mount.emplace (ScopedMount::tmpfs (settingsFolder(), 64));
              if (! mount->ok())
                  return false;
              settingsFile().replaceWithData (good.getData(), good.getSize());
              settingsFile().getSiblingFile ("Halcyra.lock").create();
              fillTheDisk (settingsFolder());
              return true;
          },
          "No space left on device" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        mount.reset();
        ::chmod (settingsFolder().getFullPathName().toRawUTF8(), 0755);
        settingsFile().setReadOnly (false);
        ASSERT_TRUE (settingsFile().replaceWithData (good.getData(), good.getSize()));
        if (! c.prepare())
        {
            std::cout << "[   NOTE   ] " << c.what << ": not possible here (no mount)\n";
            continue;
        }
        const auto before = entries();

        auto program = startRunning ({ "--headless", "--preset", "Init (Neutral)" }, c.wrapper);
        std::this_thread::sleep_for (std::chrono::milliseconds (2500));
        EXPECT_EQ (stop (*program), 1) << program->output();
        EXPECT_TRUE (eventually ([&] { return program->output().contains (c.says); })) << program->output();
        const auto output = program->output();
        EXPECT_TRUE (output.contains (settingsFile().getFullPathName())) << output;
        EXPECT_EQ (output.indexOf ("not remembered"), output.lastIndexOf ("not remembered")) << output;

        juce::MemoryBlock now;
        EXPECT_TRUE (settingsFile().loadFileAsData (now));
        EXPECT_TRUE (now == good) << now.toString();
        EXPECT_EQ (entries(), before);
    }
    mount.reset();
    ::chmod (settingsFolder().getFullPathName().toRawUTF8(), 0755);
    settingsFile().setReadOnly (false);
    EXPECT_EQ (entries(), leftBehind);
}

// A settings file that is a link (to a folder synced between machines, say) is written
// where it points, and stays a link.
TEST_F (StandaloneSettings, ALinkedSettingsFileStaysALink)
{
    const auto synced = folder.getChildFile ("synced/Halcyra.xml");
    ASSERT_TRUE (synced.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFolder().createDirectory());
    ASSERT_EQ (::symlink (synced.getFullPathName().toRawUTF8(), settingsFile().getFullPathName().toRawUTF8()), 0);
    for (const char* preset : { "Bass Safe", "Hats Wide" })
    {
        ASSERT_EQ (runWith (preset), 0);
        EXPECT_TRUE (settingsFile().isSymbolicLink());
        EXPECT_TRUE (holdsPreset (synced, preset)) << synced.loadFileAsString();
    }
}

// The temporary files a killed run left (this release's and earlier releases') are
// removed at the next start; other names' stay.
TEST_F (StandaloneSettings, TheNextStartRemovesWhatAKilledRunLeft)
{
    ASSERT_TRUE (settingsFolder().createDirectory());
    for (const char* leftover : { "Halcyra_temp1a2b3c4d.xml", ".Halcyra.xml.tmp-Ab12Cd", ".Other.xml.tmp-Ab12Cd" })
        ASSERT_TRUE (settingsFolder().getChildFile (leftover).replaceWithText ("<HalcyraStandalone version=\"1\"><PAR"));
    ASSERT_EQ (runWith ("Bass Safe"), 0);
    EXPECT_EQ (entries(), ".Other.xml.tmp-Ab12Cd, Halcyra.lock, Halcyra.xml");

    // A run killed at any moment leaves at most a lock and the file: whole, old or new.
    for (int kill = 0; kill < 3; ++kill)
    {
        auto program = startRunning ({ "--headless", "--preset", kill % 2 == 0 ? "Hats Wide" : "Bass Safe" });
        std::this_thread::sleep_for (std::chrono::milliseconds (1960 + 30 * kill)); // about the first save
        program->signal (SIGKILL);
        program->waitFor (std::chrono::seconds (5));
        auto next = startRunning ({ "--headless" });
        EXPECT_EQ (stop (*next), 0) << next->output();
        EXPECT_FALSE (next->output().contains ("could not be read")) << next->output();
        EXPECT_EQ (entries(), ".Other.xml.tmp-Ab12Cd, Halcyra.lock, Halcyra.xml");
    }
}

// Each client name has a file of its own, also names that differ only in characters a
// file name cannot hold; a second program started with a name that runs remembers
// nothing, and the first keeps its file.
TEST_F (StandaloneSettings, OneNameOneFile)
{
    struct Case
    {
        const char* client;
        const char* preset;
        const char* fileName;
    };
    const Case cases[] = {
        { "Halcyra", "Bass Safe", "Halcyra.xml" },       { "..", "Hats Wide", "%2E%2E.xml" },
        { "Vocals", "Lead Air", "Vocals.xml" },          { "Voc:als", "Pad Spread", "Voc%3Aals.xml" },
        { "ab", "Subtle Air", "ab.xml" },                { "a/b", "Pluck Stereo", "a%2Fb.xml" },
        { "Halcyra Two", "Supersaw Wide", "Halcyra Two.xml" },
    };
    for (const auto& c : cases)
        ASSERT_EQ (runWith (c.preset, c.client), 0) << c.client;
    for (const auto& c : cases)
        EXPECT_TRUE (holdsPreset (settingsFile (c.fileName), c.preset)) << c.client << ": " << settingsFile (c.fileName).loadFileAsString();

    // The same name twice: JACK renames the second, which says it remembers nothing.
    auto first = startRunning ({ "--headless" });
    auto second = startRunning ({ "--headless", "--preset", "Breakdown Huge" });
    EXPECT_TRUE (second->output().contains ("JACK client \"Halcyra-01\"")) << second->output();
    EXPECT_TRUE (second->output().contains ("Another halcyra runs with the client name \"Halcyra\"")) << second->output();
    EXPECT_TRUE (second->output().contains ("not remembered")) << second->output();
    EXPECT_EQ (stop (*first), 0) << first->output();
    EXPECT_EQ (stop (*second), 0) << second->output();
    EXPECT_TRUE (holdsPreset (settingsFile(), "Bass Safe")) << settingsFile().loadFileAsString();
    EXPECT_FALSE (settingsFile ("Halcyra-01.xml").exists());

    // A name whose file earlier releases named otherwise takes the values from there
    // once, and keeps them in its own file; the old file stays as it was.
    settingsFile ("Voc%3Aals.xml").deleteFile();
    const auto earlier = settingsFile ("Vocals.xml").loadFileAsString();
    auto migrated = startRunning ({ "--headless", "--client-name", "Voc:als" });
    EXPECT_EQ (stop (*migrated), 0) << migrated->output();
    EXPECT_TRUE (holdsPreset (settingsFile ("Voc%3Aals.xml"), "Lead Air")) << settingsFile ("Voc%3Aals.xml").loadFileAsString();
    EXPECT_EQ (settingsFile ("Vocals.xml").loadFileAsString(), earlier);
}

// SIGHUP (a closed terminal, a logout) and the other signals that would end the program
// save its values as SIGTERM does; a signal ignored by whoever started it (nohup)
// stays ignored.
TEST_F (StandaloneSettings, EverySignalThatEndsItSaves)
{
    for (const int how : { SIGHUP, SIGPIPE, SIGUSR1, SIGALRM, SIGTERM, SIGINT })
    {
        SCOPED_TRACE (strsignal (how));
        settingsFile().deleteFile();
        // The test process ignores SIGPIPE (libjack's doing), and a child inherits that.
        auto program = startRunning ({ "--headless", "--preset", "Bass Safe" }, { "/usr/bin/env", "--default-signal=PIPE" });
        EXPECT_EQ (stop (*program, how), 0) << program->output();
        EXPECT_TRUE (holdsPreset (settingsFile(), "Bass Safe"));
    }

    auto underNohup = startRunning ({ "--headless" }, { "/usr/bin/nohup" });
    underNohup->signal (SIGHUP);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_TRUE (underNohup->running()) << underNohup->output();
    EXPECT_EQ (stop (*underNohup), 0) << underNohup->output();
}

// Stop signals that keep coming, every 2 ms from the moment the program catches them
// (through its start, its run and its close), end it as one does: with 0, its values
// saved, nothing from libjack. Before, each signal interrupted libjack's calls to the
// server: the start failed ("The JACK server did not take the client", "JACK could not
// make the port") or the close's requests did.
TEST_F (StandaloneSettings, StopSignalsThatKeepComingEndItAsOneDoes)
{
    for (int run = 0; run < 3; ++run)
    {
        SCOPED_TRACE (run);
        settingsFile().deleteFile();
        auto program = start ({ "--headless", "--preset", "Bass Safe" });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (program->running() && ! catches (program->processId(), SIGTERM) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        while (program->running() && std::chrono::steady_clock::now() < giveUp)
        {
            program->signal (SIGTERM);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        EXPECT_EQ (program->waitFor (std::chrono::seconds (10)).value_or (-1), 0) << program->output();
        EXPECT_FALSE (program->output().contains ("JACK: ")) << program->output();
        EXPECT_TRUE (holdsPreset (settingsFile(), "Bass Safe"));
    }
}
