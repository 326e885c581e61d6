// halcyra: the plug-in as a JACK program, with its window or headless.
#include "CommandLine.h"
#include "StandaloneEngine.h"
#include "StandaloneWindow.h"

#include "formats/WindowManagerAtoms.h"
#include "formats/render/BatchRender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
std::atomic<int> stopSignal { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "set from a signal handler");

void onStopSignal (int signal)
{
    stopSignal.store (signal);
}

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset (&action.sa_mask);
    // The handler only sets the flag (the watchman reads it): a call that a signal
    // interrupts goes on. libjack's requests to the server are such calls, and fail
    // when interrupted: a signal during the start (or a second one during the close)
    // made the start fail or left the close's requests unanswered.
    action.sa_flags = SA_RESTART;
    // Ctrl+C and a service manager's stop.
    for (const int s : { SIGINT, SIGTERM })
        sigaction (s, &action, nullptr);
    // A closed terminal or a logout (SIGHUP), a reader of its output that went away
    // (SIGPIPE), and the two a script may end a program with: by default each would end
    // it without saving. They end it saved, unless whoever started it made the program
    // ignore one (nohup ignores SIGHUP): that stays ignored.
    for (const int s : { SIGHUP, SIGPIPE, SIGUSR1, SIGALRM })
    {
        struct sigaction before {};
        if (sigaction (s, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction (s, &action, nullptr);
    }
    // Past a file size limit (prlimit --fsize, ulimit -f) a write fails instead of
    // ending the program: the settings file stays as it was, and the program says so.
    std::signal (SIGXFSZ, SIG_IGN);
}

void say (FILE* to, const juce::String& text)
{
    std::fputs (text.toRawUTF8(), to);
    if (! text.endsWithChar ('\n'))
        std::fputc ('\n', to);
    std::fflush (to);
}

// Saves the values when they changed, and says so when that failed (once) or works again.
void sayAboutTheSettings (VTX::StandaloneEngine& engine)
{
    if (const auto news = engine.remember(); news.isNotEmpty())
        say (stderr, "halcyra: " + news);
}

// Ends the run: the values saved (or a message why not), the client closed. A run whose
// values could not be saved ends with 1.
int finish (VTX::StandaloneEngine& engine, int status);

// The message loop's watchman: a stop signal or (headless) a lost server ends the
// loop; the values are written to the remembered settings every few seconds, so a
// crash or a power cut loses little.
class Watchman : private juce::Timer
{
public:
    Watchman (VTX::StandaloneEngine& e, bool stopWhenServerLost) : engine (e), serverEndsRun (stopWhenServerLost)
    {
        startTimer (50);
    }

    bool serverWasLost = false;

private:
    void timerCallback() override
    {
        if (++ticks % 40 == 0)
            sayAboutTheSettings (engine);
        if (serverEndsRun && engine.jack().serverLost())
        {
            serverWasLost = true;
            say (stderr, "halcyra: the JACK server stopped.");
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
        if (stopSignal.load() != 0)
            juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    VTX::StandaloneEngine& engine;
    const bool serverEndsRun;
    int ticks = 0;
};

// Closes the JACK client with the values already saved. libjack can block for good in
// jack_client_close when the server goes away at the same moment (its client thread and
// the close wait on each other): past a few seconds the program ends anyway, with the
// status it was going to end with.
void closeWithin (VTX::StandaloneEngine& engine, int status)
{
    std::thread ([status] {
        std::this_thread::sleep_for (std::chrono::seconds (3));
        say (stderr, "halcyra: JACK did not let the client go; ending anyway.");
        std::_Exit (status);
    }).detach();
    engine.jack().close();
}

int finish (VTX::StandaloneEngine& engine, int status)
{
    sayAboutTheSettings (engine);
    if (engine.saveFailed())
        status = 1;
    closeWithin (engine, status);
    return status;
}

int runHeadless (VTX::StandaloneEngine& engine)
{
    juce::String message;
    if (engine.connect (message) != VTX::JackClient::Opened::yes)
    {
        say (stderr, "halcyra: " + message);
        return 1;
    }
    auto& jack = engine.jack();
    say (stdout, "Halcyra runs as the JACK client \"" + jack.clientName() + "\" (" + juce::String (juce::roundToInt (jack.sampleRate()))
                     + " Hz, " + juce::String (jack.blockSize()) + " frames). Stop it with Ctrl+C.");
    if (engine.connectNote().isNotEmpty())
        say (stderr, "halcyra: " + engine.connectNote());

    Watchman watchman (engine, true);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return finish (engine, watchman.serverWasLost ? 1 : 0);
}

int runWindowed (VTX::StandaloneEngine& engine)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        say (stderr, "halcyra: no display to open the window on (is DISPLAY set?); --headless runs without one.");
        return 1;
    }
    // The window's JackBar connects, and keeps trying while there is no server.
    VTX::StandaloneWindow window (engine, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    if (! window.jackBar().retry())
        say (stderr, "halcyra: " + window.jackBar().statusText());
    else if (engine.connectNote().isNotEmpty())
        say (stderr, "halcyra: " + engine.connectNote());

    Watchman watchman (engine, false);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return finish (engine, 0);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Sound files through the effect, without JACK.
    if (! args.isEmpty() && args[0] == "render")
    {
        args.remove (0);
        return VTX::runRender (args);
    }

    juce::String error;
    const auto options = VTX::CommandLine::parse (args, error);
    if (! options.has_value())
    {
        say (stderr, "halcyra: " + error + "\n");
        std::fputs (VTX::CommandLine::usage().toRawUTF8(), stderr);
        return 2;
    }
    if (options->help)
    {
        std::fputs (VTX::CommandLine::usage().toRawUTF8(), stdout);
        return 0;
    }
    if (options->version)
    {
        std::fputs (VTX::CommandLine::versionText().toRawUTF8(), stdout);
        return 0;
    }

    catchStopSignals();
    // Held for the run, interned before the framework connects for the window: see
    // WindowManagerAtomsHeld. Headless, nothing connects to an X server.
    const VTX::WindowManagerAtomsHeld atoms;
    if (! options->headless)
        VTX::WindowManagerAtomsHeld::beforeWindowOpens();
    juce::ScopedJuceInitialiser_GUI framework;

    int result = 0;
    {
        VTX::StandaloneEngine engine (*options);
        juce::String message;
        if (! engine.chooseStartValues (message))
        {
            say (stderr, "halcyra: " + message);
            return 1;
        }
        if (engine.startNote().isNotEmpty())
            say (stderr, "halcyra: " + engine.startNote());

        result = options->headless ? runHeadless (engine) : runWindowed (engine);
    }
    return result;
}
