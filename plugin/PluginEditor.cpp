#include "PluginEditor.h"

#include "BinaryData.h"
#include "ui/PanelPainting.h"
#include "ui/Palette.h"

#include <cmath>

namespace
{
// Layout, in pixels.
constexpr int headerHeight = 72;
constexpr int footerHeight = 44;
constexpr int contentMargin = 24;
constexpr int presetBarHeight = 32;
constexpr int graphRowHeight = 196;
constexpr int scopePanelWidth = 236;
constexpr int knobPanelHeight = 184;
constexpr int captionHeight = 18;
constexpr int fallbackLogoWidth = 46;

// The rotary sweep of every knob: 270 degrees from 5π/4 to 11π/4.
constexpr float rotaryStart = 3.9269908f;
constexpr float rotaryEnd = 8.6393798f;

// 30 ticks a second; a delete confirmation waits 90 ticks, a refusal shows for 45.
constexpr int timerHz = 30;
constexpr int deleteConfirmTicks = 90;
constexpr int deleteRefusedTicks = 45;

constexpr int maxPresetNameLength = 40;

juce::Image decode (const char* data, int size)
{
    if (data == nullptr)
        return {};
    juce::MemoryInputStream stream (data, (size_t) size, false);
    return juce::ImageFileFormat::loadFrom (stream);
}

// Percent texts of WIDTH and AIR: 1.15 shows "115 %"; halves round to even.
juce::String percentText (double value)
{
    return juce::String ((int) std::nearbyint (value * 100.0)) + " %";
}

double percentValue (const juce::String& text)
{
    return text.getDoubleValue() / 100.0;
}

juce::String outputText (double value)
{
    return (value > 0.05 ? "+" : "") + juce::String (value, 1) + " dB";
}
} // namespace

WidenerEditor::WidenerEditor (WidenerProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      scopeView (p.analysisFeed())
{
    setLookAndFeel (&lookAndFeel);

    panelTexture = decode (BinaryData::panel_metal_png, BinaryData::panel_metal_pngSize);
    knobStripImage = decode (BinaryData::knob_strip_png, BinaryData::knob_strip_pngSize);
    wideLogo = decode (BinaryData::logo_veltrax_png, BinaryData::logo_veltrax_pngSize);
    shortLogo = decode (BinaryData::logo_vtx_png, BinaryData::logo_vtx_pngSize);
    lookAndFeel.knobStrip = knobStripImage;

    // Toggled on means bypassed.
    bypassButton.logo = shortLogo;
    bypassButton.repaint();
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.apvts, "bypass", bypassButton);

    monoFreqValue = processor.apvts.getRawParameterValue ("monoFreq");
    slopeValue = processor.apvts.getRawParameterValue ("slope");

    // The graph's drags become one host gesture each on monoFreq; the callback keeps
    // the picture on the parameter's value however it changes.
    freqAttachment = std::make_unique<juce::ParameterAttachment> (
        *processor.apvts.getParameter ("monoFreq"), [this] (float f) { updateGraph (f); }, nullptr);
    freqGraph.onDragStart = [this] { freqAttachment->beginGesture(); };
    freqGraph.onFreqChange = [this] (float f) { freqAttachment->setValueAsPartOfGesture (f); };
    freqGraph.onDragEnd = [this] { freqAttachment->endGesture(); };

    addAndMakeVisible (freqGraph);
    addAndMakeVisible (scopeView);

    setupKnob (monoKnob, monoLabel, "MONO MAKER");
    setupKnob (widthKnob, widthLabel, "WIDTH");
    setupKnob (airKnob, airLabel, "AIR");
    setupKnob (outputKnob, outputLabel, "OUTPUT");

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    monoAttachment = std::make_unique<SliderAttachment> (processor.apvts, "monoFreq", monoKnob);
    widthAttachment = std::make_unique<SliderAttachment> (processor.apvts, "width", widthKnob);
    airAttachment = std::make_unique<SliderAttachment> (processor.apvts, "air", airKnob);
    outputAttachment = std::make_unique<SliderAttachment> (processor.apvts, "output", outputKnob);

    // The attachments installed the parameters' own texts; these knobs show their own.
    widthKnob.textFromValueFunction = percentText;
    widthKnob.valueFromTextFunction = percentValue;
    airKnob.textFromValueFunction = percentText;
    airKnob.valueFromTextFunction = percentValue;
    outputKnob.textFromValueFunction = outputText;
    for (auto* knob : { &monoKnob, &widthKnob, &airKnob, &outputKnob })
        knob->updateText();

    slopeBox.addItemList ({ "12 dB/oct", "24 dB/oct", "48 dB/oct" }, 1);
    addAndMakeVisible (slopeBox);
    slopeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        processor.apvts, "slope", slopeBox);
    slopeLabel.setText ("SLOPE", juce::dontSendNotification);
    slopeLabel.setJustificationType (juce::Justification::centred);
    slopeLabel.setColour (juce::Label::textColourId, VTX::Col::metalDark);
    addAndMakeVisible (slopeLabel);

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    monoCheckButton.setClickingTogglesState (true);
    monoCheckButton.setTooltip ("Escucha la salida en mono para verificar la compatibilidad");
    addAndMakeVisible (monoCheckButton);
    monoCheckAttachment = std::make_unique<ButtonAttachment> (processor.apvts, "monoCheck", monoCheckButton);

    deltaButton.setClickingTogglesState (true);
    deltaButton.setTooltip ("Escucha solo la diferencia (procesado - seco)");
    addAndMakeVisible (deltaButton);
    deltaAttachment = std::make_unique<ButtonAttachment> (processor.apvts, "delta", deltaButton);

    // Preset bar.
    presetBox.setTextWhenNothingSelected ("Custom");
    presetBox.onChange = [this] { onPresetBoxChanged(); };
    for (auto* c : std::initializer_list<juce::Component*> { &presetBox, &prevButton, &nextButton, &saveButton, &deleteButton })
        addAndMakeVisible (c);
    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };
    saveButton.onClick = [this] { onSaveClicked(); };
    // A click on OK must reach the open name field: if the button took the keyboard
    // focus, the field would close on focus loss before the click could commit it.
    saveButton.setMouseClickGrabsKeyboardFocus (false);
    deleteButton.onClick = [this] { onDeleteClicked(); };

    nameEditor.setFont (VTX::makeFont (14.0f, true, 0.0f));
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setTextToShowWhenEmpty ("Preset name...", VTX::Col::metalDark.withAlpha (0.6f));
    nameEditor.setInputRestrictions (maxPresetNameLength);
    nameEditor.onReturnKey = [this] { commitSave(); };
    nameEditor.onEscapeKey = [this] { hideSaveEditor(); };
    nameEditor.onFocusLost = [this] { hideSaveEditor(); };
    addChildComponent (nameEditor);

    refreshPresetList();

    setSize (editorWidth, editorHeight);
    startTimerHz (timerHz);
}

WidenerEditor::~WidenerEditor()
{
    setAlpha (0.0f);
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        stopTimer();
    bypassAttachment.reset();
    lookAndFeel.knobStrip = juce::Image();
    panelTexture = juce::Image();
    knobStripImage = juce::Image();
    setLookAndFeel (nullptr);
}

void WidenerEditor::setupKnob (juce::Slider& slider, juce::Label& label, const juce::String& text)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 18);
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
    addAndMakeVisible (slider);

    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, VTX::Col::metalDark);
    addAndMakeVisible (label);
}

//==============================================================================
void WidenerEditor::resized()
{
    auto b = getLocalBounds();
    headerArea = b.removeFromTop (headerHeight);
    footerArea = b.removeFromBottom (footerHeight);
    b.removeFromTop (12);
    b = b.reduced (contentMargin, 0);

    presetArea = b.removeFromTop (presetBarHeight);
    b.removeFromTop (14);

    auto row = b.removeFromTop (graphRowHeight);
    scopePanel = row.removeFromRight (scopePanelWidth);
    row.removeFromRight (12);
    graphPanel = row;

    b.removeFromTop (14);
    knobPanel = b.removeFromTop (knobPanelHeight);

    freqGraph.setBounds (graphPanel.reduced (2));
    scopeView.setBounds (scopePanel.reduced (2));

    auto p = presetArea;
    deleteButton.setBounds (p.removeFromRight (92));
    p.removeFromRight (6);
    saveButton.setBounds (p.removeFromRight (72));
    p.removeFromRight (12);
    prevButton.setBounds (p.removeFromLeft (34));
    nextButton.setBounds (p.removeFromRight (34));
    presetBox.setBounds (p.reduced (6, 0));
    nameEditor.setBounds (presetBox.getBounds());

    auto k = knobPanel.reduced (18, 12);
    auto c = k.removeFromRight (118);
    k.removeFromRight (10);
    auto m = k.removeFromLeft (186);
    monoLabel.setBounds (m.removeFromTop (captionHeight));
    monoKnob.setBounds (m);

    k = k.reduced (0, 14);
    const int w3 = k.getWidth() / 3;
    const std::pair<juce::Label*, juce::Slider*> smallKnobs[] = {
        { &widthLabel, &widthKnob }, { &airLabel, &airKnob }, { &outputLabel, &outputKnob }
    };
    for (auto [label, knob] : smallKnobs)
    {
        auto col = k.removeFromLeft (w3);
        label->setBounds (col.removeFromTop (captionHeight));
        knob->setBounds (col);
    }

    slopeLabel.setBounds (c.removeFromTop (captionHeight));
    slopeBox.setBounds (c.removeFromTop (30));
    c.removeFromTop (14);
    monoCheckButton.setBounds (c.removeFromTop (40));
    c.removeFromTop (8);
    deltaButton.setBounds (c.removeFromTop (40));

    // The logo keeps its aspect ratio; its right edge lines up with the content margin.
    const int lh = juce::jmax (footerArea.getHeight() - 8, 0);
    const int lw = shortLogo.isValid()
                       ? juce::roundToInt ((float) shortLogo.getWidth() * (float) lh / (float) shortLogo.getHeight())
                       : fallbackLogoWidth;
    bypassButton.setBounds (footerArea.getX() + juce::jmax (footerArea.getWidth() - contentMargin, 0) - lw,
                            footerArea.getY() + 4, lw, lh);
}

//==============================================================================
void WidenerEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const float W = (float) getWidth();

    g.setGradientFill (juce::ColourGradient (VTX::Col::bg, 0.0f, 0.0f, VTX::Col::panel, 0.0f, h, false));
    g.fillRect (bounds);

    if (panelTexture.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (panelTexture, bounds, juce::RectanglePlacement::stretchToFit, false);

        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, x + w / 2.0f, y + h / 2.0f,
                                                 juce::Colours::black.withAlpha (0.55f), x + w / 2.0f, -0.25f * h, true));
        g.fillRect (bounds);

        g.setColour (VTX::Col::metalLight.withAlpha (0.18f));
        g.drawRoundedRectangle (x + 1.5f, y + 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f), 6.0f, 1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRoundedRectangle (x + 4.5f, y + 4.5f, juce::jmax (w - 9.0f, 0.0f), juce::jmax (h - 9.0f, 0.0f), 4.0f, 1.5f);
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const int hx = headerArea.getX(), hy = headerArea.getY(), hw = headerArea.getWidth(), hh = headerArea.getHeight();

    if (wideLogo.isValid())
    {
        const int ty = hy + 14;
        const int ah = juce::jmax (juce::jmax (hh - 14, 0) - 18, 0);
        const float aspect = (float) wideLogo.getWidth() / (float) wideLogo.getHeight();
        float lw = aspect * (float) ah, lh = (float) ah;
        if (lw > 220.0f)
        {
            lw = 220.0f;
            lh = 220.0f / aspect;
        }
        const float lx = (float) (hx + 24);
        const float ly = (float) (ty + ah / 2) - lh / 2.0f;
        g.setOpacity (1.0f);
        g.drawImage (wideLogo, { lx, ly, lw, lh }, juce::RectanglePlacement::centred);
    }

    g.setColour (VTX::Col::metalLight);
    g.setFont (VTX::makeFont (22.0f, true, 0.3f));
    g.drawText ("HALCYRA", juce::Rectangle<int> (hx, hy, juce::jmax (hw - 24, 0), juce::jmax (hh - 22, 0)),
                juce::Justification::bottomRight, true);

    g.setColour (VTX::Col::gold);
    g.setFont (VTX::makeFont (10.0f, true, 0.35f));
    g.drawText ("MONO MAKER | STEREO WIDTH | AIR",
                juce::Rectangle<int> (hx, hy, juce::jmax (hw - 24, 0), juce::jmax (hh - 8, 0)),
                juce::Justification::bottomRight, true);

    // Gold rule under the header, brightest in the middle, with a soft glow.
    const float ry = (float) (hy + hh);
    juce::ColourGradient rule (VTX::Col::gold.withAlpha (0.0f), 24.0f, ry, VTX::Col::gold.withAlpha (0.0f), W - 24.0f, ry, false);
    rule.addColour (0.5, VTX::Col::goldBright);
    g.setGradientFill (rule);
    g.fillRect (24.0f, ry, W - 48.0f, 1.5f);
    juce::ColourGradient glow (VTX::Col::gold.withAlpha (0.0f), 24.0f, ry, VTX::Col::gold.withAlpha (0.0f), W - 24.0f, ry, false);
    glow.addColour (0.5, VTX::Col::gold.withAlpha (0.25f));
    g.setGradientFill (glow);
    g.fillRect (24.0f, ry - 3.0f, W - 48.0f, 7.0f);

    for (auto panel : { graphPanel, scopePanel, knobPanel })
        VTX::paintPanel (g, panel.toFloat(), 8.0f);

    g.setColour (VTX::Col::metalDark.withAlpha (0.6f));
    g.setFont (VTX::makeFont (11.0f, true, 0.2f));
    g.drawText ("VELTRAX  |  HALCYRA  v1.2",
                juce::Rectangle<int> (footerArea.getX() + 28, footerArea.getY(), juce::jmax (footerArea.getWidth() - 28, 0),
                                      footerArea.getHeight()),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void WidenerEditor::updateGraph (float frequency)
{
    const int s = juce::jlimit (0, 2, (int) slopeValue->load());
    if (! (frequency == freqGraph.freq) || s != freqGraph.slopeIndex)
    {
        freqGraph.freq = frequency;
        freqGraph.slopeIndex = s;
        freqGraph.repaint();
    }
}

void WidenerEditor::timerCallback()
{
    if (deleteCountdown > 0 && --deleteCountdown == 0)
    {
        deleteArmed = false;
        deleteButton.setButtonText ("DELETE");
    }

    updateGraph (monoFreqValue->load());

    const int counter = processor.analysisFeed().scopeUpdateCounter.load();
    if (counter != lastScopeCounter)
    {
        lastScopeCounter = counter;
        scopeView.repaint();
    }
}

//==============================================================================
juce::String WidenerEditor::currentPresetName() const
{
    return processor.apvts.state.getProperty (PresetManager::presetNameProperty, "Init").toString();
}

void WidenerEditor::setPresetName (const juce::String& name)
{
    processor.apvts.state.setProperty (PresetManager::presetNameProperty, name, nullptr);
}

void WidenerEditor::refreshPresetList()
{
    presetBox.clear (juce::dontSendNotification);

    presetBox.addSectionHeading ("FACTORY");
    const auto& factory = PresetManager::factory();
    for (int i = 0; i < (int) factory.size(); ++i)
        presetBox.addItem (factory[(size_t) i].name, i + 1);

    const auto userNames = processor.presetManager.userPresetNames();
    if (! userNames.isEmpty())
    {
        presetBox.addSeparator();
        presetBox.addSectionHeading ("USER");
        for (int i = 0; i < userNames.size(); ++i)
            presetBox.addItem (userNames[i], userPresetFirstId + i);
    }

    selectCurrentPresetInBox();
}

void WidenerEditor::selectCurrentPresetInBox()
{
    const auto name = currentPresetName();
    for (int i = 0; i < presetBox.getNumItems(); ++i)
    {
        if (presetBox.getItemText (i) == name)
        {
            presetBox.setSelectedItemIndex (i, juce::dontSendNotification);
            return;
        }
    }
    presetBox.setSelectedId (0, juce::dontSendNotification);
}

void WidenerEditor::onPresetBoxChanged()
{
    const int id = presetBox.getSelectedId();
    if (id <= 0)
        return;

    if (id < userPresetFirstId)
    {
        if (id - 1 < (int) PresetManager::factory().size())
            processor.presetManager.applyFactoryPreset (id - 1);
        followChoiceWithPendingDelete();
        return;
    }

    // A file that cannot be read leaves "presetName" as it was; the box then goes back
    // to the preset that is really current, so it never shows one preset while DELETE
    // and SAVE act on another.
    const auto chosen = presetBox.getText();
    processor.presetManager.loadUserPreset (chosen);
    if (currentPresetName() != chosen)
        selectCurrentPresetInBox();
    followChoiceWithPendingDelete();
}

// A pending "SURE?" follows what the user picks in the box, so the confirming click
// deletes the preset now shown; a current preset that changes by any other way (a
// state restored by the host) is asked about again before anything is deleted.
void WidenerEditor::followChoiceWithPendingDelete()
{
    if (deleteArmed)
        deleteArmedName = currentPresetName();
}

void WidenerEditor::stepPreset (int delta)
{
    const int n = presetBox.getNumItems();
    if (n == 0)
        return;

    const int i = presetBox.getSelectedItemIndex();
    int next = i < 0 ? (delta < 1 ? n - 1 : 0) : (delta + i + n) % n;

    // An item whose file cannot be read puts the box back on the current preset, so
    // stepping goes on past it instead of stopping in front of it for good.
    for (int tries = 0; tries < n; ++tries)
    {
        presetBox.setSelectedItemIndex (next, juce::sendNotificationSync);
        if (presetBox.getSelectedItemIndex() == next)
            return;
        next = ((next + delta) % n + n) % n;
    }
}

void WidenerEditor::onSaveClicked()
{
    if (nameEditor.isVisible())
    {
        commitSave();
        return;
    }

    const auto name = currentPresetName();
    nameEditor.setBounds (presetBox.getBounds());
    nameEditor.setText (processor.presetManager.userPresetExists (name) ? name : juce::String ("My Preset"), false);
    nameEditor.setVisible (true);
    nameEditor.toFront (true);
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
    saveButton.setButtonText ("OK");
}

void WidenerEditor::commitSave()
{
    // Trimmed again once the illegal characters are gone: "Pad :" is saved as "Pad",
    // and ": :" is as empty as a name of spaces.
    auto name = juce::File::createLegalFileName (nameEditor.getText().trim()).trim();
    hideSaveEditor();

    if (name.isEmpty())
        return;

    for (const auto& preset : PresetManager::factory())
    {
        if (name == preset.name)
        {
            name << " (User)";
            break;
        }
    }

    if (! processor.presetManager.writeUserPreset (name))
        return;

    setPresetName (name);
    refreshPresetList();
}

void WidenerEditor::hideSaveEditor()
{
    nameEditor.setVisible (false);
    saveButton.setButtonText ("SAVE");
}

void WidenerEditor::onDeleteClicked()
{
    const auto name = currentPresetName();

    if (! processor.presetManager.userPresetExists (name))
    {
        deleteButton.setButtonText ("USER ONLY");
        deleteArmed = false;
        deleteCountdown = deleteRefusedTicks;
        return;
    }

    // Only a second click on the same preset deletes: if the current preset changed
    // since "SURE?" (another preset chosen, saved, or a state restored by the host),
    // this click asks again about the new one.
    if (deleteArmed && name == deleteArmedName)
    {
        processor.presetManager.deleteUserPreset (name);
        setPresetName ("Custom");
        disarmDelete();
        refreshPresetList();
        return;
    }

    deleteArmed = true;
    deleteArmedName = name;
    deleteCountdown = deleteConfirmTicks;
    deleteButton.setButtonText ("SURE?");
}

void WidenerEditor::disarmDelete()
{
    deleteArmed = false;
    deleteArmedName.clear();
    deleteCountdown = 0;
    deleteButton.setButtonText ("DELETE");
}
