#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <optional>

namespace VTX
{
// The surface a window's design is laid out on, always at the design size. The
// window scales it with a transform instead of laying it out again, so drawing,
// hit-testing and mouse positions inside it stay in design pixels at every window
// size. Its own paint and layout are the owner's (the callbacks); clicks on the
// surface itself, off its children, pass through to the window behind it.
class DesignCanvas : public juce::Component
{
public:
    DesignCanvas();
    ~DesignCanvas() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (juce::Graphics&)> onPaint;
    std::function<void()> onLayout;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesignCanvas)
};

// The window sizes a host may set: the design's aspect ratio and its size from 1x to
// 2x. A change of one edge is a drag and keeps the aspect ratio; a change of both
// edges is what a host imposes (a tiling window manager, a frame of its own) and is
// only kept within the limits, because the window draws any size letterboxed. Hosts
// that negotiate sizes (VST3's checkSizeConstraint) read the aspect ratio and limits
// and keep the host window in proportion themselves.
class DesignSizeConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    DesignSizeConstrainer (int designWidth, int designHeight, float smallestScale, float largestScale);

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
};

// The display scales a host may ask of a window (VST3's content scale, CLAP's
// set_scale, LV2's ui:scaleFactor): from 1 to 4. A request that is not a number, zero
// or negative is refused (nullopt); any other is kept within that range. The window
// then draws the design at no more than `largestScreenScale` screen pixels per design
// pixel, host scale and size menu together (the 2x pictures shown at most twice
// magnified): the largest window the software renderer draws at a steady frame rate.
struct HostScale
{
    static constexpr float smallest = 1.0f;
    static constexpr float largest = 4.0f;
    static constexpr float largestScreenScale = 4.0f;

    static std::optional<float> accept (double requested) noexcept
    {
        if (! (requested > 0.0) || ! std::isfinite (requested))
            return std::nullopt;
        return (float) juce::jlimit ((double) smallest, (double) largest, requested);
    }
};

// Fits a design of fixed size into a window of any size: one uniform scale (the
// largest at which the whole design is visible), centred on whole pixels, the rest of
// the window left to the window's own background. The design is never laid out at
// another size. Message thread only.
class WindowScaler
{
public:
    // `canvas` is a child of `window` that the scaler sizes and transforms.
    WindowScaler (juce::Component& window, DesignCanvas& canvas, int designWidth, int designHeight,
                  float smallestScale, float largestScale);

    // Gives the canvas the design size and the transform that fits it into the
    // window's current size. Call from the window's resized().
    void fitCanvas();

    // Window pixels per design pixel (the transform's scale).
    float canvasScale() const noexcept { return scale; }

    // Screen pixels per design pixel: the canvas scale times every transform above the
    // window (a host's display scale on the editor) and the display's own scale.
    float effectiveScale() const;

    // The window size that shows the design at `designScale`, rounded up to whole
    // pixels, so the design fits it at exactly that scale.
    juce::Rectangle<int> windowSizeFor (float designScale) const;

    juce::ComponentBoundsConstrainer& constrainer() noexcept { return sizeLimits; }

    // The transform that puts a design of that size into `area`, uniformly scaled to
    // fit and centred with a whole-pixel offset; identity when the sizes are equal.
    static juce::AffineTransform fit (int designWidth, int designHeight, juce::Rectangle<int> area);

private:
    juce::Component& window;
    DesignCanvas& canvas;
    const int designWidth, designHeight;
    DesignSizeConstrainer sizeLimits;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (WindowScaler)
};
} // namespace VTX
