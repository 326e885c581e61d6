/*
 * Renders a list of sound files on several threads and turns the outcome into an exit status.
 * runRender parses the arguments, builds one processor per thread on the calling thread, then
 * starts workers that claim jobs from a shared atomic index until none are left or a signal
 * arrives. The calling thread meanwhile only polls the counters and draws progress, then joins the
 * workers before it reads the final figures. Signal handler, workers and main loop share nothing
 * but atomics and the Report, whose mutex keeps output lines whole.
 */
#include "BatchRender.h"

#include "RenderCommand.h"
#include "SoundFileRender.h"

#include "PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace VTX
{
namespace
{
// Zero means no signal yet, as real signal numbers start at 1. Nothing resets it, and a second
// signal overwrites the first, so the closing message names the latest.
std::atomic<int> stopSignal { 0 };
// A handler may interrupt a thread at any point, so an atomic built on a lock could deadlock
// against the very thread it interrupted.
static_assert (std::atomic<int>::is_always_lock_free, "set from a signal handler");

void onStopSignal (int signal)
{
    // Storing the number is all the handler does; workers and the main loop poll it and do the
    // cleaning up in ordinary code.
    stopSignal.store (signal);
}

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset (&action.sa_mask);
    for (const int s : { SIGINT, SIGTERM, SIGHUP })
        sigaction (s, &action, nullptr);
    // A reader of standard error that went away ends nothing: the files are still
    // written, or dropped whole. Past a file size limit a write fails (and says so)
    // instead of ending the program with a temporary file left behind.
    std::signal (SIGPIPE, SIG_IGN);
    std::signal (SIGXFSZ, SIG_IGN);
}

// What the run says on standard error: lines from any thread, and on a terminal a
// progress line that they never interleave with.
class Report
{
public:
    Report (bool quietRun) : quiet (quietRun), terminal (::isatty (STDERR_FILENO) == 1) {}

    // Prints even in a quiet run, so callers test quiet themselves for anything that is not an
    // error. A wiped progress line comes back with the next progress call.
    void line (const juce::String& text)
    {
        const std::lock_guard<std::mutex> one (lock);
        clearProgress();
        std::fprintf (stderr, "%s\n", text.toRawUTF8());
        std::fflush (stderr);
    }

    void progress (const juce::String& text)
    {
        if (quiet || ! terminal)
            return;
        const std::lock_guard<std::mutex> one (lock);
        // The carriage return and erase-to-end-of-line let a shorter text replace a longer one
        // without leftovers. There is no newline, which is why line() must clear it first.
        std::fprintf (stderr, "\r\033[K%s", text.toRawUTF8());
        std::fflush (stderr);
        progressShown = true;
    }

    // The summary: on a terminal only, as the progress line.
    void summary (const juce::String& text)
    {
        if (quiet || ! terminal)
            return;
        line (text);
    }

    const bool quiet, terminal;

private:
    // The caller must already hold the lock: std::mutex is not recursive, so locking again here
    // would hang.
    void clearProgress()
    {
        if (progressShown)
            std::fputs ("\r\033[K", stderr);
        progressShown = false;
    }

    std::mutex lock;
    bool progressShown = false;
};

juce::String seconds (double s)
{
    return juce::String (s, 1) + " s";
}
} // namespace

int runRender (const juce::StringArray& args)
{
    juce::String error;
    const auto command = RenderCommand::parse (args, error);
    if (! command.has_value())
    {
        std::fprintf (stderr, "halcyra render: %s\n\n%s", error.toRawUTF8(), RenderCommand::usage().toRawUTF8());
        return 2;
    }
    if (command->help)
    {
        // Requested help is a result and goes to standard output with status 0; the usage shown
        // after a bad command line goes to standard error with status 2.
        std::fputs (RenderCommand::usage().toRawUTF8(), stdout);
        return 0;
    }

    catchStopSignals();
    // Declared before the processors so that it is destroyed after them: JUCE's message manager
    // has to exist for as long as they do.
    juce::ScopedJuceInitialiser_GUI framework;
    Report report (command->quiet);

    // The processors, one for each thread, made and given their values here: the same
    // start for every file.
    const int threads = juce::jlimit (1, (int) command->jobs.size(), command->threads);
    std::vector<std::unique_ptr<WidenerProcessor>> processors;
    for (int t = 0; t < threads; ++t)
    {
        auto processor = std::make_unique<WidenerProcessor>();
        if (command->preset.has_value() && ! processor->presetManager.applyNamedPreset (*command->preset))
        {
            report.line ("halcyra render: there is no preset \"" + *command->preset + "\". The presets are:\n  "
                         + processor->presetManager.allPresetNames().joinIntoString ("\n  "));
            return 2;
        }
        // After the preset, so that --set values win over it.
        applySettings (*processor, command->settings);
        processors.push_back (std::move (processor));
    }

    std::atomic<size_t> nextJob { 0 };
    std::atomic<int> filesDone { 0 }, filesFailed { 0 };
    std::atomic<std::int64_t> audioMicroseconds { 0 };
    const auto began = std::chrono::steady_clock::now();

    const auto work = [&] (WidenerProcessor& processor) {
        FileRender render (processor, command->blockSize);
        // fetch_add hands each index to one worker only. Every worker ends by drawing an index
        // past the end, so nextJob may finish above the number of jobs.
        for (auto index = nextJob.fetch_add (1); index < command->jobs.size() && stopSignal.load() == 0;
             index = nextJob.fetch_add (1))
        {
            const auto& job = command->jobs[index];
            bool written = render.open (job.input, job.output, command->format, command->force);
            if (written)
            {
                std::int64_t counted = 0;
                while (stopSignal.load() == 0 && render.renderBlock())
                {
                    // Only the difference from the last total is added, so rounding does not pile
                    // up. At 48000 Hz, 4096 frames give 85333 and 8192 give 170666, adding 85333
                    // each time.
                    const auto now = (std::int64_t) ((double) render.framesDone() * 1.0e6 / render.sampleRate());
                    audioMicroseconds.fetch_add (now - counted);
                    counted = now;
                }
                // The block loop also ends at the end of the file or on a problem, so the signal
                // is tested again. A dropped file is not counted as done, and the main loop
                // therefore needs its own signal test to finish.
                if (stopSignal.load() != 0)
                {
                    render.abandon();
                    break;
                }
                // renderBlock returns false both at the end and on failure; problem() tells them
                // apart, and finish() can still fail the file.
                written = render.problem().isEmpty() && render.finish();
                audioMicroseconds.fetch_add ((std::int64_t) ((double) render.framesDone() * 1.0e6 / render.sampleRate()) - counted);
            }
            if (written)
            {
                if (const auto warning = render.warning(); warning.isNotEmpty() && ! report.quiet)
                    report.line ("halcyra render: warning: " + warning);
            }
            else
            {
                report.line ("halcyra render: " + render.problem());
                filesFailed.fetch_add (1);
            }
            filesDone.fetch_add (1);
        }
    };

    std::vector<std::thread> workers;
    for (auto& processor : processors)
        workers.emplace_back (work, std::ref (*processor));

    const auto total = (int) command->jobs.size();
    const auto progressLine = [&] {
        const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
        const double audio = (double) audioMicroseconds.load() * 1.0e-6;
        return juce::String (filesDone.load()) + " of " + juce::String (total) + " files, " + seconds (audio) + " of audio, "
               + juce::String (elapsed > 0.0 ? audio / elapsed : 0.0, 1) + "x real time";
    };
    // Polling means the end of the work or a signal may be noticed up to about 200 ms late.
    while (filesDone.load() < total && stopSignal.load() == 0)
    {
        report.progress (progressLine());
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    for (auto& w : workers)
        w.join();

    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    const double audio = (double) audioMicroseconds.load() * 1.0e-6;
    // Failed files count as done too: 4 done with 1 failed means 3 written.
    const int written = filesDone.load() - filesFailed.load();
    if (stopSignal.load() != 0)
    {
        report.line ("halcyra render: stopped by " + juce::String (strsignal (stopSignal.load())) + ": " + juce::String (written)
                     + " of " + juce::String (total) + " files written; the files being rendered were dropped");
        return 1;
    }
    report.summary ("Rendered " + juce::String (written) + " of " + juce::String (total) + " files: " + seconds (audio)
                    + " of audio in " + seconds (elapsed) + " ("
                    + juce::String (elapsed > 0.0 ? audio / elapsed : 0.0, 1) + "x real time)"
                    + (filesFailed.load() > 0 ? ", " + juce::String (filesFailed.load()) + " failed." : juce::String (".")));
    return filesFailed.load() == 0 ? 0 : 1;
}
} // namespace VTX
