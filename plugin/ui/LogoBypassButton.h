#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VTX
{
// The footer logo, which is also the bypass switch: toggled on means bypassed. It
// glows gold while processing, dims with a red glow and a "BYPASS" caption while
// bypassed, and sinks by a pixel while pressed. The editor ties its toggle state to
// the bypass parameter. Message thread only.
class LogoBypassButton : public juce::Button
{
public:
    LogoBypassButton();
    ~LogoBypassButton() override;

    // Where a logo of the given size is drawn inside bounds: fitted, aspect kept,
    // centred; one pixel smaller on every side while pressed.
    static juce::Rectangle<float> logoArea (juce::Rectangle<float> bounds, int imageWidth, int imageHeight, bool pressed);

    // The picture to show; empty draws nothing (the button stays clickable).
    juce::Image logo;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoBypassButton)
};
} // namespace VTX
