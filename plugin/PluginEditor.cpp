#include "PluginEditor.h"

#include "state/Parameters.h"
#include "ui/KnobTexts.h"
#include "ui/PanelPainting.h"
#include "ui/Palette.h"
#include "ui/WindowSizeMenu.h"

#include <cmath>

namespace VTX
{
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
// The knob row: Mono Maker's column, then six knobs (WIDTH, the three band widths under
// their caption, AIR, OUTPUT), the band group set off by the space left over.
constexpr int monoColumnWidth = 124;
constexpr int knobColumnWidth = 78;
constexpr int bandRuleGap = 6;   // between the band group's caption and the rules beside it
constexpr int knobRowBottom = 10; // the six knobs' value boxes stand this far above the panel's inner edge
// The value boxes under the knobs: Mono Maker's, and the six knobs', which leave a gap
// between neighbours.
constexpr int monoValueBoxWidth = 90, knobValueBoxWidth = 66, valueBoxHeight = 18;
constexpr int fallbackLogoWidth = 46;
// The A/B and undo row, in the header between the wordmark and the title.
constexpr int compareRowX = 301;
constexpr int compareRowY = 21;
constexpr int compareRowHeight = 26;

// The rotary sweep of every knob: 270 degrees from 5π/4 to 11π/4.
constexpr float rotaryStart = 3.9269908f;
constexpr float rotaryEnd = 8.6393798f;

// The one timer of the window: graph, scope and the preset bar's timed texts.
constexpr int timerHz = 30;

// Replaces the texts the knob's attachment gave it (the parameter's) with `rule`'s.
void showAndRead (juce::Slider& knob, Param p, const ValueText& rule)
{
    const auto& row = params::info (p);
    knob.textFromValueFunction = [&row, &rule] (double value) { return rule.show (row, (float) value); };
    knob.valueFromTextFunction = [&row, &rule] (const juce::String& text) { return (double) rule.read (row, text); };
    knob.updateText();
}
} // namespace

WidenerEditor::WidenerEditor (WidenerProcessor& p)
    : juce::AudioProcessorEditor (p),
      apvts (p.apvts),
      feed (p.analysisFeed()),
      scopeView (feed),
      presetBar (p.presetManager),
      edits (p.edits),
      compareBar (p.edits)
{
    setLookAndFeel (&lookAndFeel);

    // The size the user chose last; the host's display scale is not known yet, so the
    // first pictures follow the chosen size alone (the bypass button's layout needs
    // its logo), and updatePictures corrects them once the host has said.
    const float chosenScale = WindowSettings().readScale();
    usePictures (EditorPictures::resolutionFor (chosenScale));

    canvas.setOpaque (true); // its background paints every pixel
    canvas.onPaint = [this] (juce::Graphics& g) { paintCanvas (g); };
    canvas.onLayout = [this] { layoutCanvas(); };
    addAndMakeVisible (canvas);

    canvas.addAndMakeVisible (bypassButton);
    // Toggled on means bypassed.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        apvts, params::id (Param::bypass), bypassButton);

    const auto raw = [this] (Param param) { return apvts.getRawParameterValue (params::id (param)); };
    graphValues = { raw (Param::monoFreq), raw (Param::slope), raw (Param::lowMidFreq), raw (Param::midHighFreq),
                    { raw (Param::lowWidth), raw (Param::midWidth), raw (Param::highWidth) } };

    // Each of the graph's drags becomes one host gesture on its handle's parameter, a
    // typed readout one complete gesture; the callback keeps the picture on the
    // parameter's value however it changes.
    for (int i = 0; i < FreqGraph::numHandles; ++i)
    {
        const auto h = (FreqGraph::Handle) i;
        handleAttachments[(size_t) i] = std::make_unique<juce::ParameterAttachment> (
            *apvts.getParameter (params::id (FreqGraph::parameterOf (h))),
            // The parameter tells its attachment before the raw value the rest is read
            // from has heard of it: the attachment's value is the newer.
            [this, h] (float f) { freqGraph.setSettings (graphSettings().withFrequency (h, f)); }, nullptr);
    }
    const auto attachmentOf = [this] (FreqGraph::Handle h) -> juce::ParameterAttachment& {
        return *handleAttachments[(size_t) h];
    };
    freqGraph.onDragStart = [attachmentOf] (FreqGraph::Handle h) { attachmentOf (h).beginGesture(); };
    freqGraph.onFreqChange = [attachmentOf] (FreqGraph::Handle h, float f) { attachmentOf (h).setValueAsPartOfGesture (f); };
    freqGraph.onDragEnd = [attachmentOf] (FreqGraph::Handle h) { attachmentOf (h).endGesture(); };
    freqGraph.onFreqTyped = [attachmentOf] (FreqGraph::Handle h, float f) { attachmentOf (h).setValueAsCompleteGesture (f); };

    canvas.addAndMakeVisible (freqGraph);
    canvas.addAndMakeVisible (scopeView);

    setupKnob (monoKnob, monoLabel, "MONO MAKER", monoValueBoxWidth);
    setupKnob (widthKnob, widthLabel, "WIDTH", knobValueBoxWidth);
    setupKnob (airKnob, airLabel, "AIR", knobValueBoxWidth);
    setupKnob (outputKnob, outputLabel, "OUTPUT", knobValueBoxWidth);
    setupKnob (lowWidthKnob, lowWidthLabel, "LOW", knobValueBoxWidth);
    setupKnob (midWidthKnob, midWidthLabel, "MID", knobValueBoxWidth);
    setupKnob (highWidthKnob, highWidthLabel, "HIGH", knobValueBoxWidth);
    bandsLabel.setText ("BAND WIDTH", juce::dontSendNotification);
    bandsLabel.setJustificationType (juce::Justification::centred);
    bandsLabel.setColour (juce::Label::textColourId, Col::metalDark);
    canvas.addAndMakeVisible (bandsLabel);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    monoAttachment = std::make_unique<SliderAttachment> (apvts, params::id (Param::monoFreq), monoKnob);
    widthAttachment = std::make_unique<SliderAttachment> (apvts, params::id (Param::width), widthKnob);
    airAttachment = std::make_unique<SliderAttachment> (apvts, params::id (Param::air), airKnob);
    outputAttachment = std::make_unique<SliderAttachment> (apvts, params::id (Param::output), outputKnob);
    lowWidthAttachment = std::make_unique<SliderAttachment> (apvts, params::id (Param::lowWidth), lowWidthKnob);
    midWidthAttachment = std::make_unique<SliderAttachment> (apvts, params::id (Param::midWidth), midWidthKnob);
    highWidthAttachment = std::make_unique<SliderAttachment> (apvts, params::id (Param::highWidth), highWidthKnob);

    // The attachments installed the parameters' own texts (Mono Maker keeps them); these
    // knobs show their own.
    showAndRead (widthKnob, Param::width, knobTexts::percent);
    showAndRead (airKnob, Param::air, knobTexts::percent);
    showAndRead (outputKnob, Param::output, knobTexts::signedDecibels);
    showAndRead (lowWidthKnob, Param::lowWidth, knobTexts::percent);
    showAndRead (midWidthKnob, Param::midWidth, knobTexts::percent);
    showAndRead (highWidthKnob, Param::highWidth, knobTexts::percent);
    monoKnob.updateText();

    slopeBox.addItemList (params::slopeChoices(), 1);
    canvas.addAndMakeVisible (slopeBox);
    slopeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        apvts, params::id (Param::slope), slopeBox);
    slopeLabel.setText ("SLOPE", juce::dontSendNotification);
    slopeLabel.setJustificationType (juce::Justification::centred);
    slopeLabel.setColour (juce::Label::textColourId, Col::metalDark);
    canvas.addAndMakeVisible (slopeLabel);

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    monoCheckButton.setClickingTogglesState (true);
    monoCheckButton.setTooltip ("Escucha la salida en mono para verificar la compatibilidad");
    canvas.addAndMakeVisible (monoCheckButton);
    monoCheckAttachment = std::make_unique<ButtonAttachment> (apvts, params::id (Param::monoCheck), monoCheckButton);

    deltaButton.setClickingTogglesState (true);
    deltaButton.setTooltip ("Escucha solo la diferencia (procesado - seco)");
    canvas.addAndMakeVisible (deltaButton);
    deltaAttachment = std::make_unique<ButtonAttachment> (apvts, params::id (Param::delta), deltaButton);

    // The Mono Guard's switch sits in the footer, beside the bypass emblem.
    monoGuardButton.setClickingTogglesState (true);
    monoGuardButton.setTooltip ("Mantiene el lado por debajo del centro: la suma en mono pierde como mucho 3 dB");
    canvas.addAndMakeVisible (monoGuardButton);
    monoGuardAttachment = std::make_unique<ButtonAttachment> (apvts, params::id (Param::monoGuard), monoGuardButton);

    canvas.addAndMakeVisible (presetBar);
    canvas.addAndMakeVisible (compareBar);

    const std::pair<juce::Component*, const char*> ids[] = {
        { &bypassButton, "bypassButton" }, { &freqGraph, "freqGraph" },     { &scopeView, "scopeView" },
        { &monoKnob, "monoKnob" },         { &widthKnob, "widthKnob" },     { &airKnob, "airKnob" },
        { &outputKnob, "outputKnob" },     { &monoLabel, "monoLabel" },     { &widthLabel, "widthLabel" },
        { &airLabel, "airLabel" },         { &outputLabel, "outputLabel" }, { &slopeBox, "slopeBox" },
        { &slopeLabel, "slopeLabel" },     { &monoCheckButton, "monoCheckButton" },
        { &deltaButton, "deltaButton" },   { &presetBar, "presetBar" },        { &canvas, "canvas" },
        { &monoGuardButton, "monoGuardButton" }, { &compareBar, "compareBar" }, { &lowWidthKnob, "lowWidthKnob" },
        { &midWidthKnob, "midWidthKnob" },       { &highWidthKnob, "highWidthKnob" },
        { &lowWidthLabel, "lowWidthLabel" },     { &midWidthLabel, "midWidthLabel" },
        { &highWidthLabel, "highWidthLabel" },   { &bandsLabel, "bandsLabel" },
    };
    for (auto [component, id] : ids)
        component->setComponentID (id);

    // Captions and the scope take no clicks: a right-click there is one on the
    // background, which opens the size menu.
    for (auto* passive : std::initializer_list<juce::Component*> { &monoLabel, &widthLabel, &airLabel, &outputLabel,
                                                                   &lowWidthLabel, &midWidthLabel, &highWidthLabel,
                                                                   &bandsLabel, &slopeLabel, &scopeView })
        passive->setInterceptsMouseClicks (false, false);

    updateGraph();
    canvas.setSize (editorWidth, editorHeight); // lays the controls out, once

    setResizable (true, false);
    setConstrainer (&scaler.constrainer());
    const auto size = scaler.windowSizeFor (chosenScale);
    setSize (size.getWidth(), size.getHeight());
    startTimerHz (timerHz);
}

// The members end in reverse order (attachments before their controls, the timer
// with its base class); only the look must be detached by hand, because it is a
// member and so dies before the Component base that still points at it.
WidenerEditor::~WidenerEditor()
{
    edits.editorClosed();
    setLookAndFeel (nullptr);
}

void WidenerEditor::setupKnob (juce::Slider& slider, juce::Label& label, const juce::String& text, int valueBoxWidth)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, valueBoxWidth, valueBoxHeight);
    slider.setRotaryParameters (rotaryStart, rotaryEnd, true);
    canvas.addAndMakeVisible (slider);

    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Col::metalDark);
    canvas.addAndMakeVisible (label);
}

//==============================================================================
void WidenerEditor::resized()
{
    scaler.fitCanvas();
    updatePictures();
}

void WidenerEditor::setScaleFactor (float newScale)
{
    const auto accepted = HostScale::accept (newScale);
    if (! accepted)
        return;
    juce::AudioProcessorEditor::setScaleFactor (*accepted);

    // Host scale and window size together stay within what the pictures serve: the
    // largest window size shrinks as the host scale grows.
    const float largestWindowScale = juce::jmin (WindowSettings::scales.back(), HostScale::largestScreenScale / *accepted);
    scaler.constrainer().setSizeLimits (editorWidth, editorHeight, juce::roundToInt ((float) editorWidth * largestWindowScale),
                                        juce::roundToInt ((float) editorHeight * largestWindowScale));
    if (scaler.canvasScale() > largestWindowScale)
    {
        const auto size = scaler.windowSizeFor (largestWindowScale);
        setSize (size.getWidth(), size.getHeight());
    }
    updatePictures();
}

void WidenerEditor::parentHierarchyChanged()
{
    // On screen now, or in another window: the display's own scale may differ.
    updatePictures();
}

void WidenerEditor::updatePictures()
{
    usePictures (EditorPictures::resolutionFor (scaler.effectiveScale()));
}

void WidenerEditor::usePictures (EditorPictures::Resolution resolution)
{
    if (pictureResolution == resolution)
        return;
    pictureResolution = resolution;

    // Shared with every other window: each picture is made once per process (at 2x
    // drawn here, the first time a window needs it), the knob's frames as the knobs
    // show them. The look keeps the knob's frames and the bypass button its logo; the
    // window keeps the two pictures it paints itself. The two resolutions have the same aspect ratios,
    // so the layout does not depend on which is shown.
    panelTexture = EditorPictures::panelMetal (resolution);
    lookAndFeel.knobStrip = EditorPictures::knobStrip (resolution);
    wideLogo = EditorPictures::wideLogo (resolution);
    bypassButton.logo = EditorPictures::shortLogo (resolution);
    canvas.repaint();
}

void WidenerEditor::mouseDown (const juce::MouseEvent& e)
{
    // Only clicks off every control reach the window itself.
    if (! e.mods.isPopupMenu())
        return;
    // The canvas as target makes the menu as large as the window's design pixels; it
    // opens where the click was.
    windowSizeMenu().showMenuAsync (juce::PopupMenu::Options()
                                        .withTargetComponent (&canvas)
                                        .withTargetScreenArea (juce::Rectangle<int>().withPosition (e.getScreenPosition()))
                                        .withDeletionCheck (*this));
}

bool WidenerEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;
    const auto code = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    if (code == 'z' && ! mods.isShiftDown())
        edits.undo();
    else if ((code == 'z' && mods.isShiftDown()) || (code == 'y' && ! mods.isShiftDown()))
        edits.redo();
    else
        return false;
    compareBar.refresh();
    return true;
}

juce::PopupMenu WidenerEditor::windowSizeMenu()
{
    return WindowSizeMenu::build (scaler.canvasScale(), [safe = juce::Component::SafePointer<WidenerEditor> (this)] (float s) {
        if (auto* editor = safe.getComponent())
            editor->chooseWindowScale (s);
    });
}

void WidenerEditor::chooseWindowScale (float scale)
{
    if (! WindowSettings::isOffered (scale))
        return;
    // A size that cannot be remembered is still shown: the file only matters for the
    // next window.
    WindowSettings().writeScale (scale);
    const float largest = (float) scaler.constrainer().getMaximumWidth() / (float) editorWidth;
    const auto size = scaler.windowSizeFor (juce::jmin (scale, largest));
    setSize (size.getWidth(), size.getHeight());
}

//==============================================================================
void WidenerEditor::layoutCanvas()
{
    auto b = canvas.getLocalBounds();
    headerArea = b.removeFromTop (headerHeight);
    compareArea = { compareRowX, compareRowY, CompareBar::width, compareRowHeight };
    compareBar.setBounds (compareArea);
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

    presetBar.setBounds (presetArea);

    auto k = knobPanel.reduced (18, 12);
    auto c = k.removeFromRight (118);
    k.removeFromRight (10);
    auto m = k.removeFromLeft (monoColumnWidth);
    monoLabel.setBounds (m.removeFromTop (captionHeight));
    monoKnob.setBounds (m);

    // The six knobs' captions on the second caption row, the band group's on the first,
    // with Mono Maker's and SLOPE.
    const auto groupCaption = k.removeFromTop (captionHeight);
    k.removeFromBottom (knobRowBottom);
    const int groupGap = juce::jmax (k.getWidth() - 6 * knobColumnWidth, 0) / 2;
    const auto column = [&k] (juce::Label& label, juce::Slider& knob) {
        auto col = k.removeFromLeft (knobColumnWidth);
        label.setBounds (col.removeFromTop (captionHeight));
        knob.setBounds (col);
    };
    column (widthLabel, widthKnob);
    k.removeFromLeft (groupGap);
    bandsLabel.setBounds (groupCaption.withX (k.getX()).withWidth (3 * knobColumnWidth));
    column (lowWidthLabel, lowWidthKnob);
    column (midWidthLabel, midWidthKnob);
    column (highWidthLabel, highWidthKnob);
    k.removeFromLeft (groupGap);
    column (airLabel, airKnob);
    column (outputLabel, outputKnob);

    slopeLabel.setBounds (c.removeFromTop (captionHeight));
    slopeBox.setBounds (c.removeFromTop (30));
    c.removeFromTop (14);
    monoCheckButton.setBounds (c.removeFromTop (40));
    c.removeFromTop (8);
    deltaButton.setBounds (c.removeFromTop (40));

    // The logo keeps its aspect ratio; its right edge lines up with the content margin.
    const int lh = juce::jmax (footerArea.getHeight() - 8, 0);
    const auto& logo = bypassButton.logo;
    const int lw = logo.isValid() ? juce::roundToInt ((float) logo.getWidth() * (float) lh / (float) logo.getHeight())
                                  : fallbackLogoWidth;
    bypassButton.setBounds (footerArea.getX() + juce::jmax (footerArea.getWidth() - contentMargin, 0) - lw,
                            footerArea.getY() + 4, lw, lh);

    // The guard's switch: MONO CHECK's and DELTA's width, left of the emblem.
    monoGuardButton.setBounds (bypassButton.getX() - 12 - 118, footerArea.getY() + 8, 118,
                               juce::jmax (footerArea.getHeight() - 16, 0));
}

//==============================================================================
void WidenerEditor::paint (juce::Graphics& g)
{
    // Only seen where the window's shape differs from the design's: the bands beside
    // the scaled canvas.
    g.fillAll (Col::bg);
}

void WidenerEditor::paintCanvas (juce::Graphics& g)
{
    const auto bounds = canvas.getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const float W = (float) canvas.getWidth();

    g.setGradientFill (juce::ColourGradient (Col::bg, 0.0f, 0.0f, Col::panel, 0.0f, h, false));
    g.fillRect (bounds);

    if (panelTexture.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (panelTexture, bounds, juce::RectanglePlacement::stretchToFit, false);

        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, x + w / 2.0f, y + h / 2.0f,
                                                 juce::Colours::black.withAlpha (0.55f), x + w / 2.0f, -0.25f * h, true));
        g.fillRect (bounds);

        g.setColour (Col::metalLight.withAlpha (0.18f));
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

    g.setColour (Col::metalLight);
    g.setFont (makeFont (22.0f, true, 0.3f));
    g.drawText ("HALCYRA", juce::Rectangle<int> (hx, hy, juce::jmax (hw - 24, 0), juce::jmax (hh - 22, 0)),
                juce::Justification::bottomRight, true);

    g.setColour (Col::gold);
    g.setFont (makeFont (10.0f, true, 0.35f));
    g.drawText ("MONO MAKER | STEREO WIDTH | AIR",
                juce::Rectangle<int> (hx, hy, juce::jmax (hw - 24, 0), juce::jmax (hh - 8, 0)),
                juce::Justification::bottomRight, true);

    // Gold rule under the header, brightest in the middle, with a soft glow.
    const float ry = (float) (hy + hh);
    juce::ColourGradient rule (Col::gold.withAlpha (0.0f), 24.0f, ry, Col::gold.withAlpha (0.0f), W - 24.0f, ry, false);
    rule.addColour (0.5, Col::goldBright);
    g.setGradientFill (rule);
    g.fillRect (24.0f, ry, W - 48.0f, 1.5f);
    juce::ColourGradient glow (Col::gold.withAlpha (0.0f), 24.0f, ry, Col::gold.withAlpha (0.0f), W - 24.0f, ry, false);
    glow.addColour (0.5, Col::gold.withAlpha (0.25f));
    g.setGradientFill (glow);
    g.fillRect (24.0f, ry - 3.0f, W - 48.0f, 7.0f);

    for (auto panel : { graphPanel, scopePanel, knobPanel })
        paintPanel (g, panel.toFloat(), 8.0f);

    // Rules beside the band group's caption, out to the group's edges.
    {
        const auto caption = bandsLabel.getBounds().toFloat();
        const float textWidth = lookAndFeel.getLabelFont (bandsLabel).getStringWidthFloat (bandsLabel.getText());
        const float ruleY = caption.getCentreY();
        const float innerLeft = caption.getCentreX() - 0.5f * textWidth - (float) bandRuleGap;
        const float innerRight = caption.getCentreX() + 0.5f * textWidth + (float) bandRuleGap;
        g.setColour (Col::metalDark.withAlpha (0.35f));
        if (innerLeft > caption.getX() + 8.0f)
        {
            g.fillRect (caption.getX() + 8.0f, ruleY, innerLeft - caption.getX() - 8.0f, 1.0f);
            g.fillRect (innerRight, ruleY, caption.getRight() - 8.0f - innerRight, 1.0f);
        }
    }

    g.setColour (Col::metalDark.withAlpha (0.6f));
    g.setFont (makeFont (11.0f, true, 0.2f));
    g.drawText ("VELTRAX  |  HALCYRA  v1.2",
                juce::Rectangle<int> (footerArea.getX() + 28, footerArea.getY(), juce::jmax (footerArea.getWidth() - 28, 0),
                                      footerArea.getHeight()),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void WidenerEditor::updateGraph()
{
    freqGraph.setSettings (graphSettings());
}

FreqGraph::Settings WidenerEditor::graphSettings() const
{
    FreqGraph::Settings s;
    s.monoFreq = graphValues.monoFreq->load();
    s.slopeIndex = juce::jlimit (0, 2, (int) graphValues.slope->load());
    s.lowMidFreq = graphValues.lowMidFreq->load();
    s.midHighFreq = graphValues.midHighFreq->load();
    for (size_t b = 0; b < s.bandWidths.size(); ++b)
        s.bandWidths[b] = graphValues.bandWidths[b]->load();
    return s;
}

void WidenerEditor::timerCallback()
{
    edits.tick();
    presetBar.tick();
    compareBar.refresh();

    updateGraph();

    bool scopeChanged = updateAnalysis();
    const int counter = feed.scopeUpdateCounter.load();
    if (counter != lastScopeCounter)
    {
        lastScopeCounter = counter;
        scopeChanged = true;
    }
    if (scopeChanged)
        scopeView.repaint();
}

bool WidenerEditor::updateAnalysis()
{
    // The readout speaks of the width bands as they stand now.
    const auto& g = freqGraph.settings();
    stereoAnalysis.setBandEdges (g.monoFreq, g.lowMidFreq, g.midHighFreq);
    if (! stereoAnalysis.update())
        return false;

    // The readouts change the picture only where their texts change.
    const auto mono = stereoAnalysis.monoReading();
    const float guardDb = stereoAnalysis.guardDb();
    const bool readoutsChanged = StereoAnalysis::monoText (mono.lossDb) != StereoAnalysis::monoText (scopeView.monoLossDb)
                                 || mono.band != scopeView.monoBand
                                 || StereoAnalysis::monoColour (mono.lossDb) != StereoAnalysis::monoColour (scopeView.monoLossDb)
                                 || StereoAnalysis::guardText (guardDb) != StereoAnalysis::guardText (scopeView.guardDb)
                                 || stereoAnalysis.guardBand() != scopeView.guardBand;
    scopeView.monoLossDb = mono.lossDb;
    scopeView.monoBand = mono.band;
    scopeView.guardDb = guardDb;
    scopeView.guardBand = stereoAnalysis.guardBand();

    if (stereoAnalysis.sideShare() != freqGraph.sideShare)
    {
        freqGraph.sideShare = stereoAnalysis.sideShare();
        freqGraph.repaint();
    }
    return readoutsChanged;
}
} // namespace VTX
