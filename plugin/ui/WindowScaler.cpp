#include "WindowScaler.h"

#include <cmath>

namespace VTX
{
DesignCanvas::DesignCanvas()
{
    // Only the children take clicks: a click on the surface itself is a click on the
    // window's background.
    setInterceptsMouseClicks (false, true);
}

DesignCanvas::~DesignCanvas() = default;

void DesignCanvas::paint (juce::Graphics& g)
{
    if (onPaint != nullptr)
        onPaint (g);
}

void DesignCanvas::resized()
{
    if (onLayout != nullptr)
        onLayout();
}

//==============================================================================
DesignSizeConstrainer::DesignSizeConstrainer (int designWidth, int designHeight, float smallestScale, float largestScale)
{
    setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setSizeLimits (juce::roundToInt ((float) designWidth * smallestScale), juce::roundToInt ((float) designHeight * smallestScale),
                   juce::roundToInt ((float) designWidth * largestScale), juce::roundToInt ((float) designHeight * largestScale));
}

void DesignSizeConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                         const juce::Rectangle<int>&, bool isStretchingTop, bool isStretchingLeft,
                                         bool isStretchingBottom, bool isStretchingRight)
{
    const auto aspect = getFixedAspectRatio();
    const bool horizontal = isStretchingLeft || isStretchingRight;
    const bool vertical = isStretchingTop || isStretchingBottom;

    int w = juce::jlimit (getMinimumWidth(), getMaximumWidth(), bounds.getWidth());
    int h = juce::jlimit (getMinimumHeight(), getMaximumHeight(), bounds.getHeight());

    // The limits have the design's aspect ratio, so a size derived from a limited edge
    // stays within the other edge's limits.
    if (horizontal && ! vertical)
        h = juce::roundToInt ((double) w / aspect);
    else if (vertical && ! horizontal)
        w = juce::roundToInt ((double) h * aspect);

    // The edge opposite the one being dragged stays where it is.
    const int x = isStretchingLeft ? bounds.getRight() - w : bounds.getX();
    const int y = isStretchingTop ? bounds.getBottom() - h : bounds.getY();
    bounds = { x, y, w, h };
}

//==============================================================================
WindowScaler::WindowScaler (juce::Component& windowIn, DesignCanvas& canvasIn, int width, int height,
                            float smallestScale, float largestScale)
    : window (windowIn),
      canvas (canvasIn),
      designWidth (width),
      designHeight (height),
      sizeLimits (width, height, smallestScale, largestScale)
{
}

juce::AffineTransform WindowScaler::fit (int width, int height, juce::Rectangle<int> area)
{
    const float s = juce::jmin ((float) area.getWidth() / (float) width, (float) area.getHeight() / (float) height);
    // Whole-pixel offsets: a design pixel edge that falls on a window pixel edge at
    // this scale stays on one.
    const float dx = std::round (((float) area.getWidth() - s * (float) width) * 0.5f);
    const float dy = std::round (((float) area.getHeight() - s * (float) height) * 0.5f);
    return juce::AffineTransform::scale (s).translated ((float) area.getX() + dx, (float) area.getY() + dy);
}

void WindowScaler::fitCanvas()
{
    canvas.setBounds (0, 0, designWidth, designHeight);

    const auto area = window.getLocalBounds();
    // A window of no size has no transform to fit; the canvas keeps the last one
    // until the window has a size again.
    if (area.isEmpty())
        return;

    const auto transform = fit (designWidth, designHeight, area);
    scale = transform.mat00;
    canvas.setTransform (transform);
}

float WindowScaler::effectiveScale() const
{
    auto s = juce::Component::getApproximateScaleFactorForComponent (&canvas);
    if (auto* peer = window.getPeer())
        s *= (float) peer->getPlatformScaleFactor();
    return s;
}

juce::Rectangle<int> WindowScaler::windowSizeFor (float designScale) const
{
    // Rounded up: a half pixel short would make the fitting scale a little smaller
    // than the one asked for (570 x 1.25 is 712.5).
    return { (int) std::ceil ((float) designWidth * designScale), (int) std::ceil ((float) designHeight * designScale) };
}
} // namespace VTX
