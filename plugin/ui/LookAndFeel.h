#pragma once

#include "KnobFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VTX
{
// The editor's look: filmstrip knobs with a gold value ring, dark combo boxes and
// text buttons with gold states, and the palette's colours for labels, text editors,
// popup menus and bubbles. Message thread only.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getLabelFont (juce::Label& label) override;
    // A combo box's text (its child label) with the box's textSuffix property drawn
    // after it: a mark beside the item's name that is no part of the item.
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    static constexpr const char* textSuffixProperty = "textSuffix";
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    // The knob as drawRotarySlider draws it. While the user drags it, a frame that
    // takes long to make (at 2x) is not waited for: a stand-in of the same angle (the
    // 1x frame) is shown, and the knob painted again a moment later.
    void drawKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                   float rotaryEndAngle, juce::Component& knob, bool whileDragged);

    // Where a knob drawn into (x, y, width, height) puts its parts.
    struct KnobGeometry
    {
        float side;                    // s: the knob square's side
        juce::Rectangle<float> body;   // the filmstrip frame's square
        juce::Rectangle<float> shadow; // the drop shadow's ellipse
        float ringRadius;              // radius of track and value arc, around the body centre
    };
    static KnobGeometry knobGeometry (int x, int y, int width, int height);

    // The frame shown at a proportional position (0..1) of the strip's count() frames.
    static int knobFrameIndex (const KnobFrames& strip, float sliderPos);

    // The knob's frames (a filmstrip image assigns as one: square frames stacked
    // vertically); empty selects the fallback drawing (shadow and rings only).
    // Assigned and cleared by the editor.
    KnobFrames knobStrip;

    // The ring of the filmstrip knob, fixed to the frames' own pointer travel.
    static constexpr float stripArcStart = 3.7524579f; // 215 degrees
    static constexpr float stripArcSweep = 5.0579643f; // 289.8 degrees

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace VTX
