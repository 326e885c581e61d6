#pragma once

#include "PluginProcessor.h"
#include "ui/FreqGraph.h"
#include "ui/LogoBypassButton.h"
#include "ui/LookAndFeel.h"
#include "ui/PresetBar.h"
#include "ui/ScopeView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace VTX
{
// The plug-in window: 820 x 570, not resizable. It assembles the look, the pictures,
// the controls with their parameter attachments, the graph, the scope and the preset
// bar, lays them out, paints the background and runs the one 30 Hz timer. Every
// child has a component ID named like its member ("widthKnob", "presetBar", ...).
// Message thread only.
class WidenerEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    explicit WidenerEditor (WidenerProcessor& processor);
    ~WidenerEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int editorWidth = 820;
    static constexpr int editorHeight = 570;

private:
    void setupKnob (juce::Slider& slider, juce::Label& label, const juce::String& text);
    void updateGraph (float frequency);

    // Declaration order is construction order; attachments come after the controls
    // they serve, so they are destroyed first.
    LookAndFeel lookAndFeel;
    WidenerProcessor& processor;

    juce::Image wideLogo;
    juce::Image panelTexture;

    LogoBypassButton bypassButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    FreqGraph freqGraph;
    ScopeView scopeView;
    std::unique_ptr<juce::ParameterAttachment> freqAttachment;
    std::atomic<float>* monoFreqValue = nullptr;
    std::atomic<float>* slopeValue = nullptr;

    juce::Slider monoKnob, widthKnob, airKnob, outputKnob;
    juce::Label monoLabel, widthLabel, airLabel, outputLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> monoAttachment, widthAttachment,
        airAttachment, outputAttachment;

    juce::ComboBox slopeBox;
    juce::Label slopeLabel;
    juce::TextButton monoCheckButton { "MONO CHECK" };
    juce::TextButton deltaButton { "DELTA" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> slopeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> monoCheckAttachment, deltaAttachment;

    PresetBar presetBar;

    int lastScopeCounter = 0;

    // Computed by resized, used by paint.
    juce::Rectangle<int> headerArea, presetArea, graphPanel, scopePanel, knobPanel, footerArea;

    // The editor tests read the layout rectangles and lastScopeCounter, which belong
    // to no component, through this peer (read-only); everything else they reach
    // through the children's component IDs.
    friend struct WidenerEditorTestPeer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidenerEditor)
};
} // namespace VTX
