#pragma once

#include "PluginProcessor.h"
#include "ui/FreqGraph.h"
#include "ui/LogoBypassButton.h"
#include "ui/LookAndFeel.h"
#include "ui/ScopeView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// The plug-in window: 820 x 570, not resizable. Every control is tied to its
// parameter through a framework attachment; the preset bar works on the state
// property "presetName" and the preset files. Message thread only.
class WidenerEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    explicit WidenerEditor (WidenerProcessor& processor);
    ~WidenerEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void setupKnob (juce::Slider& slider, juce::Label& label, const juce::String& text);

    // Preset bar.
    void refreshPresetList();
    void selectCurrentPresetInBox();
    void stepPreset (int delta);
    void onSaveClicked();
    void commitSave();
    void hideSaveEditor();
    void onDeleteClicked();
    void onPresetBoxChanged();

    static constexpr int editorWidth = 820;
    static constexpr int editorHeight = 570;
    static constexpr int userPresetFirstId = 1001;

    // Declaration order is construction order; attachments come after the controls
    // they serve, so they are destroyed first.
    VTX::LookAndFeel lookAndFeel;
    WidenerProcessor& processor;

    juce::Image wideLogo;
    juce::Image shortLogo;
    juce::Image panelTexture;
    juce::Image knobStripImage;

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

    juce::ComboBox presetBox;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton deleteButton { "DELETE" };
    juce::TextEditor nameEditor;
    int deleteCountdown = 0;
    bool deleteArmed = false;
    juce::String deleteArmedName; // the preset the pending "SURE?" asks about
    int lastScopeCounter = 0;

    juce::Rectangle<int> headerArea, presetArea, graphPanel, scopePanel, knobPanel, footerArea;

private:
    juce::String currentPresetName() const;
    void setPresetName (const juce::String& name);
    void updateGraph (float frequency);
    void disarmDelete();
    void followChoiceWithPendingDelete();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidenerEditor)
};
