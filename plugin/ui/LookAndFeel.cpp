/*
 * Paints the editor's buttons, combo boxes, labels, vertical bars and rotary knobs, and sets the
 * colours that findColour hands out. The constructor fills that colour table; the paint methods
 * then use a mix of table lookups and palette constants. A rotary slider goes through drawKnob,
 * which takes its layout from knobGeometry and its picture from the frame knobFrameIndex picks,
 * then strokes the value ring. The knobStrip member carries over from paint to paint, and when it
 * holds frames it also decides the ring's angles. Labels without a suffix and other linear slider
 * styles are left to LookAndFeel_V4.
 */
#include "LookAndFeel.h"

#include "Palette.h"

#include <juce_events/juce_events.h>

namespace VTX
{
namespace
{
    // Arcs are stroked with curved joints and round caps everywhere in the look.
    juce::PathStrokeType roundStroke (float width)
    {
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    // A knob that showed a stand-in is painted again after about a frame of a 60 Hz
    // display; a 2x frame takes 15 ms to draw.
    constexpr int standInRepaintMs = 16;
} // namespace

// These entries serve drawing that asks findColour. The button methods below take their colours
// from Col directly, so a new button colour has to be changed there as well.
LookAndFeel::LookAndFeel()
{
    const auto clear = juce::Colours::transparentBlack;

    setColour (juce::Slider::textBoxTextColourId, Col::text);
    setColour (juce::Slider::textBoxOutlineColourId, clear);
    setColour (juce::Slider::textBoxBackgroundColourId, clear);
    setColour (juce::Label::textColourId, Col::text);

    setColour (juce::ComboBox::backgroundColourId, Col::bg);
    setColour (juce::ComboBox::textColourId, Col::text);
    setColour (juce::ComboBox::outlineColourId, Col::metalDark.withAlpha (0.6f));
    setColour (juce::ComboBox::arrowColourId, Col::gold);

    setColour (juce::PopupMenu::backgroundColourId, Col::panel);
    setColour (juce::PopupMenu::textColourId, Col::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Col::gold);
    setColour (juce::PopupMenu::highlightedTextColourId, Col::bg);

    setColour (juce::TextButton::buttonColourId, Col::bg);
    setColour (juce::TextButton::textColourOffId, Col::text);
    setColour (juce::TextButton::textColourOnId, Col::bg);

    setColour (juce::TextEditor::backgroundColourId, Col::bg);
    setColour (juce::TextEditor::textColourId, Col::text);
    setColour (juce::TextEditor::highlightColourId, Col::gold.withAlpha (0.5f));
    setColour (juce::TextEditor::highlightedTextColourId, Col::text);
    setColour (juce::TextEditor::outlineColourId, Col::gold.withAlpha (0.6f));
    setColour (juce::TextEditor::focusedOutlineColourId, Col::goldBright);
    setColour (juce::CaretComponent::caretColourId, Col::goldBright);

    setColour (juce::BubbleComponent::backgroundColourId, Col::panel);
    setColour (juce::BubbleComponent::outlineColourId, Col::gold);

    setColour (juce::TooltipWindow::backgroundColourId, Col::panel);
    setColour (juce::TooltipWindow::textColourId, Col::text);
    setColour (juce::TooltipWindow::outlineColourId, Col::gold);
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto b = button.getLocalBounds().toFloat();
    // The half-pixel inset puts the one-pixel outline on whole pixels: in a button 100 wide the
    // edge runs at 0.5 and 99.5, and its stroke covers 0 to 1 and 99 to 100.
    const juce::Rectangle<float> shape (b.getX() + 0.5f, b.getY() + 0.5f,
                                        juce::jmax (b.getWidth() - 1.0f, 0.0f),
                                        juce::jmax (b.getHeight() - 1.0f, 0.0f));
    constexpr float corner = 5.0f;

    // Pressed or toggled on wins over hovering. Each branch fills the shape and then leaves its
    // outline colour set for the shared stroke at the end.
    if (down || button.getToggleState())
    {
        g.setGradientFill (juce::ColourGradient::vertical (Col::goldBright, shape.getY(), Col::gold, shape.getBottom()));
        g.fillRoundedRectangle (shape, corner);
        g.setColour (Col::gold);
    }
    else if (highlighted)
    {
        g.setColour (Col::gold.withAlpha (0.22f));
        g.fillRoundedRectangle (shape, corner);
        g.setColour (Col::gold);
    }
    else
    {
        g.setColour (Col::bg);
        g.fillRoundedRectangle (shape, corner);
        g.setColour (Col::metalDark.withAlpha (0.6f));
    }
    g.drawRoundedRectangle (shape, corner, 1.0f);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    g.setFont (makeFont (13.0f, true, 0.05f));
    // Tests the same condition as the gold fill in drawButtonBackground, so dark text goes with
    // gold; the two must change together.
    g.setColour (down || button.getToggleState() ? Col::bg : Col::text);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    constexpr float corner = 5.0f;

    // Looked up through the box, so a single box can override its background and outline; the
    // arrow and the focus outline are fixed to gold.
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    // An editable box types into its child label, so focus on the label counts too.
    g.setColour (box.hasKeyboardFocus (true) ? Col::gold : box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);

    juce::Path arrow;
    // Anchored to the right edge and the vertical middle, not to the button area passed in: a box
    // of 100 x 24 gets its corners at (80, 10), (88, 10) and (84, 15).
    arrow.addTriangle (w - 20.0f, h * 0.5f - 2.0f, w - 12.0f, h * 0.5f - 2.0f, w - 16.0f, h * 0.5f + 3.0f);
    g.setColour (Col::gold);
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (14.0f, true, 0.0f);
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent());
    // A box without the property yields an empty string, which leads to the framework's drawing
    // just as a label outside a combo box does.
    const auto suffix = box != nullptr ? box->getProperties()[textSuffixProperty].toString() : juce::String();
    // The suffix is left out during editing, so it never appears beside text being typed.
    if (suffix.isEmpty() || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // The framework's drawing of a label, with the suffix after its text.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto font = getLabelFont (label);
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // The suffix is joined on for drawing only; the label's own text stays as it was. The line
    // limit is the number of whole text lines that fit, at least one: an area 24 high with the 12
    // high font allows two.
    g.drawFittedText (label.getText() + suffix, area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::outlineColourId));
    g.drawRect (label.getLocalBounds());
}

juce::Font LookAndFeel::getLabelFont (juce::Label&)
{
    // Deliberately ignores the label's own font: captions and knob value boxes share one face.
    return makeFont (12.0f, true, 0.12f);
}

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearBarVertical)
    {
        // The thumb positions only matter to two- and three-value styles; passing them
        // on keeps those drawn where their values are.
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
        return;
    }

    // Read from the slider's properties at each paint, so whoever changes it must also have the
    // slider repainted; a slider without it counts as not current.
    const bool current = (bool) slider.getProperties().getWithDefault ("current", false);
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    g.setColour (Col::bg);
    g.fillRoundedRectangle (fx, fy, fw, fh, 4.0f);
    g.setColour (Col::metalDark.withAlpha (0.18f));
    g.drawRoundedRectangle (fx + 0.5f, fy + 0.5f, juce::jmax (fw - 1.0f, 0.0f), juce::jmax (fh - 1.0f, 0.0f), 4.0f, 1.0f);

    // The position is a y coordinate, so a higher value has a smaller one. With y 0, height 100
    // and position 30 the fill starts at 30 and is 68 high, ending two pixels above the bottom.
    const float top = juce::jlimit (fy, fy + fh, sliderPos);
    const float fillHeight = fy + fh - top - 2.0f;
    // Written as a negation so that a NaN position also stops here, leaving the empty bar.
    if (! (fillHeight > 1.0f))
        return;

    const juce::Rectangle<float> fill (fx + 2.0f, top, fw - 4.0f, fillHeight);

    if (current)
    {
        // The halo reaches three pixels past the fill on every side and is painted first, so the
        // fill covers all but its rim.
        g.setColour (Col::goldBright.withAlpha (0.3f));
        g.fillRoundedRectangle (fx + 2.0f - 3.0f, top - 3.0f, juce::jmax (fw - 4.0f + 6.0f, 0.0f), fillHeight + 6.0f, 5.0f);
        g.setGradientFill (juce::ColourGradient::vertical (Col::goldBright, fill.getY(), Col::gold, fill.getBottom()));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient::vertical (Col::goldBright.withMultipliedBrightness (0.9f), fill.getY(),
                                                           Col::gold.darker (0.35f), fill.getBottom()));
    }
    g.fillRoundedRectangle (fill, 3.0f);

    g.setColour (Col::metalLight.withAlpha (0.55f));
    g.fillRoundedRectangle (fill.getX(), top, fill.getWidth(), 2.0f, 1.0f);
}

// Centres the largest square that fits after a margin of four pixels on each side. For 108 x 88 at
// (0, 0) the side is 80 and the square starts at (14, 4); the body is 68.8 wide from (19.6, 9.6),
// the shadow 76.8 wide, and the ring's radius 39, outside the body's half width of 34.4.
LookAndFeel::KnobGeometry LookAndFeel::knobGeometry (int x, int y, int width, int height)
{
    const float w = juce::jmax ((float) width - 8.0f, 0.0f);
    const float h = juce::jmax ((float) height - 8.0f, 0.0f);
    const float s = juce::jmin (w, h);
    const float left = (float) x + 4.0f + w * 0.5f - s * 0.5f;
    const float top = (float) y + 4.0f + h * 0.5f - s * 0.5f;

    const float d = juce::jmax (0.86f * s, 0.0f);
    const juce::Rectangle<float> body (left + 0.07f * s, top + 0.07f * s, d, d);

    const float sh = juce::jmax (d + 0.1f * s, 0.0f);
    const auto shadow = juce::Rectangle<float> (sh, sh).withCentre (body.getCentre().translated (0.0f, 3.0f));

    // The radius turns negative for a side under two pixels; drawKnob tests for that before it
    // strokes the ring.
    return { s, body, shadow, s * 0.5f - 1.0f };
}

int LookAndFeel::knobFrameIndex (const KnobFrames& strip, float sliderPos)
{
    // An empty strip counts as one frame, so the last index is 0 and never -1.
    const int frames = juce::jmax (strip.count(), 1);
    const int last = frames - 1;
    // Truncation after adding a half is what the frame table was made for: 0.004 of
    // 127 frames (0.508) already shows frame 1.
    const float position = (float) last * sliderPos + 0.5f;
    if (! (position > 0.0f)) // also a NaN position
        return 0;
    // Capped before the conversion, because a float too large for an int has no defined result.
    // With 128 frames, position 0.5 gives 64, and 1.0 gives 127.5, which truncates to the last
    // frame, 127.
    return juce::jlimit (0, last, (int) juce::jmin (position, (float) frames));
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    drawKnob (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider, slider.isMouseButtonDown());
}

void LookAndFeel::drawKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                            float rotaryStartAngle, float rotaryEndAngle, juce::Component& knob, bool whileDragged)
{
    const auto k = knobGeometry (x, y, width, height);
    const float cx = k.body.getCentreX(), cy = k.body.getCentreY();

    // Shadow first, under everything; an empty area paints nothing.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.65f), cx, cy,
                                             juce::Colours::transparentBlack, cx, cy + 0.6f * k.shadow.getWidth(), true));
    g.fillEllipse (k.shadow);

    // Without frames the ring follows the slider's own angles. With frames all four are replaced
    // below, since the pointer's travel is part of the pictures.
    float trackStart = rotaryStartAngle, trackEnd = rotaryEndAngle;
    float valueStart = rotaryStartAngle;
    float valueEnd = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (knobStrip.isValid())
    {
        // The pointer lives in the frames: the one for this position is drawn whole.
        const int index = knobFrameIndex (knobStrip, sliderPos);
        const auto shown = whileDragged ? knobStrip.frameWithoutWaiting (index) : KnobFrames::Shown { knobStrip.frame (index) };
        // The square (0, 0, side, side) of the frame, whatever it holds; a stand-in has
        // a side of its own.
        const int side = shown.exact ? knobStrip.side() : shown.image.getWidth();
        // A source may fail to deliver a picture; the shadow and ring are drawn all the same. The
        // target is cut to whole pixels, so a body at 19.6 and 68.8 wide is drawn at 19 and 68
        // wide.
        if (shown.image.isValid())
            g.drawImage (shown.image, (int) k.body.getX(), (int) k.body.getY(), (int) k.body.getWidth(),
                         (int) k.body.getHeight(), 0, 0, side, side);
        // The exact frame is being made on another thread: painted again once it may
        // be there (the pointer's next move may come first, and asks again itself).
        if (! shown.exact)
            juce::Timer::callAfterDelay (standInRepaintMs, [safe = juce::Component::SafePointer<juce::Component> (&knob)] {
                // The knob may be deleted during the delay; the safe pointer is then null and
                // nothing is repainted.
                if (safe != nullptr)
                    safe->repaint();
            });

        trackStart = stripArcStart;
        // This is stripArcStart plus stripArcSweep, so a value arc at position 1 ends where the
        // track does. It has to change along with either constant.
        trackEnd = 8.8104219f;
        valueStart = stripArcStart;
        // At position 0.5 the arc ends at 215 + 144.9 = 359.9 degrees, almost straight up, as
        // angles run clockwise from the top.
        valueEnd = stripArcStart + sliderPos * stripArcSweep;
    }

    const float r = k.ringRadius;
    if (! (r > 0.0f))
        return;

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, trackStart, trackEnd, true);
    g.setColour (Col::metalDark.withAlpha (0.15f));
    g.strokePath (track, roundStroke (3.0f));

    juce::Path value;
    value.addCentredArc (cx, cy, r, r, 0.0f, valueStart, valueEnd, true);
    g.setColour (Col::gold.withAlpha (0.12f));
    // One path is stroked three times, from wide and faint to narrow and opaque. The order makes
    // the glow: the last stroke has to lie on top.
    g.strokePath (value, roundStroke (9.0f));
    g.setColour (Col::gold.withAlpha (0.28f));
    g.strokePath (value, roundStroke (6.0f));
    // The gradient spans the body from lower left to upper right, so a point on the ring keeps its
    // colour whatever the value is.
    g.setGradientFill (juce::ColourGradient (Col::gold, k.body.getX(), k.body.getBottom(),
                                             Col::goldBright, k.body.getRight(), k.body.getY(), false));
    g.strokePath (value, roundStroke (3.0f));
}
} // namespace VTX
