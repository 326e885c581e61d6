#pragma once

#include "StandaloneEngine.h"

#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace VTX
{
// The strip under the editor in the standalone window: the JACK connection's state,
// the menus that connect the inputs and outputs, and, while there is no server, what
// to do and a Retry button (the strip also retries by itself every few seconds).
class JackBar : public juce::Component,
                private juce::Timer
{
public:
    explicit JackBar (StandaloneEngine& engine);
    ~JackBar() override;

    static constexpr int height = 32;

    // Connects now (the Retry button does this); returns whether JACK runs us.
    bool retry();
    // What the strip says of JACK now.
    juce::String statusText() const;
    // All the strip's line says now: first, while there is one, the remembered
    // settings' problem in brief (a save that failed, a name another program holds),
    // then statusText(). Its tooltip says the problem in full.
    juce::String shownText() const;
    // The menu of one side's connections (inputs or outputs) as a click shows it.
    juce::PopupMenu connectionMenu (bool inputs);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void refresh();

    StandaloneEngine& engine;
    LookAndFeel look;
    juce::Label status;
    juce::TextButton inputs { "Inputs" }, outputs { "Outputs" }, retryButton { "Retry" };
    juce::String problem; // why JACK does not run us, while it does not
    juce::String connectNote; // what connecting the system ports could not connect
    bool retryByItself = true; // not after a refusal that a retry cannot mend (a name JACK refuses)
    int ticksToRetry = 0;
    bool shownConnected = false; // what the buttons show: connected or not
};

// The standalone program's window: the plug-in's editor as hosts show it (every size
// of its size menu), with the JackBar under it. The window follows the editor's size.
class StandaloneWindow : public juce::DocumentWindow
{
public:
    StandaloneWindow (StandaloneEngine& engine, std::function<void()> onClose);
    ~StandaloneWindow() override;

    void closeButtonPressed() override;

    juce::AudioProcessorEditor* editor() const;
    JackBar& jackBar();

private:
    void nameTheWindowsClass();

    class Content;
    std::unique_ptr<Content> content;
    std::function<void()> closed;
};
} // namespace VTX
