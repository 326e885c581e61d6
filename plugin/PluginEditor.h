#pragma once

#include "PluginProcessor.h"
#include "state/WindowSettings.h"
#include "ui/CompareBar.h"
#include "ui/EditorPictures.h"
#include "ui/FreqGraph.h"
#include "ui/LogoBypassButton.h"
#include "ui/LookAndFeel.h"
#include "ui/PresetBar.h"
#include "ui/ScopeView.h"
#include "ui/StereoAnalysis.h"
#include "ui/WindowScaler.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace VTX
{
// The plug-in window. It assembles the look, the pictures, the controls with their
// parameter attachments, the graph, the scope and the preset bar on a canvas laid
// out at 820 x 570, paints the canvas's background and runs the one 30 Hz timer.
// Every child has a component ID named like its member ("widthKnob", "presetBar", ...).
//
// The window opens at the size the user chose last (100 % to 200 % of 820 x 570,
// from the background's right-click menu) and shows the canvas scaled uniformly to
// whatever size it is given, centred, never laid out again; a host's display scale
// (setScaleFactor) multiplies it. The 2x pictures are drawn whenever one design pixel
// covers more than 1.25 screen pixels. Message thread only.
class WidenerEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    explicit WidenerEditor (WidenerProcessor& processorToEdit);
    ~WidenerEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent& e) override;
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, wherever the window has the
    // keyboard; a text field being edited (SAVE's name, a knob's value) keeps them.
    bool keyPressed (const juce::KeyPress& key) override;
    void setScaleFactor (float newScale) override;
    void parentHierarchyChanged() override;

    // The background's "Window size" menu as a right-click shows it; its items call
    // chooseWindowScale.
    juce::PopupMenu windowSizeMenu();

    // Resizes the window to 820 x 570 times `scale` (through the host, which hears of
    // the new size) and remembers the size for every new window.
    void chooseWindowScale (float scale);

    // The design size: the canvas is always laid out at it.
    static constexpr int editorWidth = 820;
    static constexpr int editorHeight = 570;

private:
    void paintCanvas (juce::Graphics& g);
    void layoutCanvas();
    // Hands the pictures of the resolution the current size needs to the look, the
    // bypass button and the background; nothing happens while it stays the same.
    void updatePictures();
    void usePictures (EditorPictures::Resolution resolution);
    void setupKnob (juce::Slider& slider, juce::Label& label, const juce::String& text, int valueBoxWidth);
    // The graph's settings from the parameters' values; it repaints when they changed.
    void updateGraph();
    FreqGraph::Settings graphSettings() const;
    // The editor's analysis of the newest output, into the scope's readouts and the
    // graph's trace: the graph is repainted when its trace changes; answers whether
    // the scope's readouts did.
    bool updateAnalysis();

    // Declaration order is construction order; attachments come after the controls
    // they serve, so they are destroyed first.
    LookAndFeel lookAndFeel;
    // What the window uses of its processor (the base class's `processor`): the
    // parameters and the analysis feed.
    juce::AudioProcessorValueTreeState& apvts;
    const AnalysisFeed& feed;
    // The MONO readout's and the width trace's analysis of the feed, on this thread.
    StereoAnalysis stereoAnalysis { feed };

    juce::Image wideLogo;
    juce::Image panelTexture;
    std::optional<EditorPictures::Resolution> pictureResolution;

    // Every control below is a child of the canvas.
    DesignCanvas canvas;
    WindowScaler scaler { *this, canvas, editorWidth, editorHeight, WindowSettings::scales.front(),
                          WindowSettings::scales.back() };

    LogoBypassButton bypassButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    FreqGraph freqGraph;
    ScopeView scopeView;
    // The graph's handles, in the order of FreqGraph::Handle: each drag one host gesture.
    std::array<std::unique_ptr<juce::ParameterAttachment>, FreqGraph::numHandles> handleAttachments;
    // What the graph draws, read on every tick.
    struct GraphValues
    {
        std::atomic<float>*monoFreq, *slope, *lowMidFreq, *midHighFreq;
        std::array<std::atomic<float>*, numWidthBands> bandWidths;
    };
    GraphValues graphValues {};

    juce::Slider monoKnob, widthKnob, airKnob, outputKnob;
    juce::Label monoLabel, widthLabel, airLabel, outputLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> monoAttachment, widthAttachment,
        airAttachment, outputAttachment;
    // The width bands' knobs, under their group's caption.
    juce::Slider lowWidthKnob, midWidthKnob, highWidthKnob;
    juce::Label lowWidthLabel, midWidthLabel, highWidthLabel, bandsLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> lowWidthAttachment, midWidthAttachment,
        highWidthAttachment;

    juce::ComboBox slopeBox;
    juce::Label slopeLabel;
    juce::TextButton monoCheckButton { "MONO CHECK" };
    juce::TextButton deltaButton { "DELTA" };
    juce::TextButton monoGuardButton { "MONO GUARD" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> slopeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> monoCheckAttachment, deltaAttachment,
        monoGuardAttachment;

    PresetBar presetBar;
    // The instance's A/B slots and undo history, which the window only shows.
    EditSession& edits;
    CompareBar compareBar;

    int lastScopeCounter = 0;

    // Computed by layoutCanvas, used by paintCanvas, in design pixels.
    juce::Rectangle<int> headerArea, compareArea, presetArea, graphPanel, scopePanel, knobPanel, footerArea;

    // The editor tests read the layout rectangles and lastScopeCounter, which belong
    // to no component, through this peer (read-only); everything else they reach
    // through the children's component IDs.
    friend struct WidenerEditorTestPeer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidenerEditor)
};
} // namespace VTX
