/*
 * Builds a fixed-width row of five buttons for switching between two slots of settings, copying
 * one to the other, and undoing or redoing changes. The row keeps no state of its own about these:
 * a click calls the EditSession, then refresh() reads the session back into the buttons' lit,
 * enabled and text states, from which paintButton picks colours and shapes. The session is held by
 * reference, so it must outlive the row.
 */
#include "CompareBar.h"

#include "Palette.h"

namespace VTX
{
namespace
{
// Layout inside the row, in pixels, from the left: A, B, the copy button, a wider gap,
// undo, redo.
constexpr int slotWidth = 30;
constexpr int copyWidth = 58;
constexpr int historyWidth = 34;
constexpr int gapBetweenSlots = 4;
constexpr int gapBeforeCopy = 6;
constexpr int gapBeforeHistory = 18;
constexpr int gapBetweenHistory = 4;
// Two slots 60, copy 58, undo and redo 68, gaps 4 + 6 + 18 + 4 = 32: 218 in all. Changing one size
// means changing CompareBar::width too, or the build stops here.
static_assert (2 * slotWidth + copyWidth + 2 * historyWidth + gapBetweenSlots + gapBeforeCopy + gapBeforeHistory
                   + gapBetweenHistory
               == CompareBar::width);

// The text colour of a face: dark on gold (down or lit), light otherwise, faint when
// the button cannot be clicked.
juce::Colour glyphColour (const juce::Button& b, bool down)
{
    const auto c = down || b.getToggleState() ? Col::bg : Col::text;
    return b.isEnabled() ? c : c.withAlpha (0.3f);
}

// An arrow along a quarter-and-a-half turn of a circle, its head at the end, pointing
// the way it turns: back to the left for undo, mirrored for redo.
juce::Path turnArrow (juce::Rectangle<float> area, bool toTheRight)
{
    const float r = area.getHeight() * 0.3f;
    // The arc and its head reach a full radius above the centre but only 0.62 of one below it, so
    // the centre is moved down to balance the glyph in its face.
    const auto c = area.getCentre().translated (0.0f, r * 0.35f);
    juce::Path p;
    // Angles clockwise from 12 o'clock: from 4 o'clock over the top to 9 o'clock.
    p.addCentredArc (c.x, c.y, r, r, 0.0f, juce::MathConstants<float>::pi * 0.62f, -juce::MathConstants<float>::halfPi, true);
    juce::Path arrow;
    arrow.addPath (p);
    // Mirrored about the circle's own centre, the arc stays in place and its end moves from c.x -
    // r to c.x + r, where turnArrowHead puts the redo head.
    if (toTheRight)
        arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, c.x, c.y));
    return arrow;
}

// The head of turnArrow's arc, kept apart because the arc is stroked and the head filled. The
// radius and centre must match those in turnArrow, or the head comes off the line.
juce::Path turnArrowHead (juce::Rectangle<float> area, bool toTheRight)
{
    const float r = area.getHeight() * 0.3f;
    const auto c = area.getCentre().translated (0.0f, r * 0.35f);
    const float h = r * 0.62f;
    const float x = toTheRight ? c.x + r : c.x - r;
    juce::Path head;
    // Both arcs are heading straight down where they end, so the tip points down in either case: h
    // below the arc's end, with the base slightly above it to cover the stroke.
    head.addTriangle (x - h, c.y - h * 0.35f, x + h, c.y - h * 0.35f, x, c.y + h);
    return head;
}
} // namespace

CompareBar::GlyphButton::GlyphButton (const juce::String& name, Glyph g) : juce::Button (name), glyph (g)
{
    setButtonText (name);
}

void CompareBar::GlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted && isEnabled(),
                                           down && isEnabled());
    const auto colour = glyphColour (*this, down);
    g.setColour (colour);
    const auto area = getLocalBounds().toFloat();
    const auto font = makeFont (13.0f, true, 0.05f);
    g.setFont (font);

    switch (glyph)
    {
        case Glyph::letter:
            g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
            break;
        case Glyph::copy:
        {
            // The first and last letters of the text, an arrow from one to the other.
            const auto label = getButtonText();
            // Only the outer characters are used, so the initial "A->B" and copyText's "A→B" paint
            // alike.
            const auto from = label.substring (0, 1), to = label.getLastCharacters (1);
            const auto centre = area.getCentre();
            const float letter = font.getStringWidthFloat ("W");
            const float arrowLength = 14.0f;
            const float half = arrowLength * 0.5f;
            // In a face 58 wide the centre is 29: the arrow runs from 22 to 36, the first letter
            // ends at 18 and the last starts at 40. Justifying each towards the arrow keeps both
            // gaps at 4 whatever the letter's width.
            g.drawText (from, juce::Rectangle<float> (centre.x - half - 4.0f - letter, area.getY(), letter, area.getHeight()),
                        juce::Justification::centredRight, false);
            g.drawText (to, juce::Rectangle<float> (centre.x + half + 4.0f, area.getY(), letter, area.getHeight()),
                        juce::Justification::centredLeft, false);
            juce::Path arrow;
            arrow.addArrow ({ centre.x - half, centre.y, centre.x + half, centre.y }, 1.6f, 6.0f, 5.0f);
            g.fillPath (arrow);
            break;
        }
        case Glyph::undo:
        case Glyph::redo:
        {
            const bool right = glyph == Glyph::redo;
            g.strokePath (turnArrow (area, right), juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.fillPath (turnArrowHead (area, right));
            break;
        }
    }
}

//==============================================================================
CompareBar::CompareBar (EditSession& s) : session (s)
{
    // The gaps between the buttons stay the window's background.
    setInterceptsMouseClicks (false, true);

    const std::pair<GlyphButton*, const char*> ids[] = {
        { &slotA, "slotAButton" }, { &slotB, "slotBButton" }, { &copy, "copyButton" },
        { &undo, "undoButton" },   { &redo, "redoButton" },
    };
    for (auto [button, id] : ids)
    {
        button->setComponentID (id);
        addAndMakeVisible (button);
    }

    slotA.setTooltip ("Ajustes A: compara con B (el cambio es un paso que se puede deshacer)");
    slotB.setTooltip ("Ajustes B: compara con A (el cambio es un paso que se puede deshacer)");
    // Text with accents goes through fromUTF8 as escaped bytes. A hex escape swallows any hex
    // digit that follows it, so a letter from a to f right after one would need the literal split.
    undo.setTooltip (juce::String::fromUTF8 ("Deshacer el \xc3\xbaltimo cambio (Ctrl+Z)"));
    redo.setTooltip (juce::String::fromUTF8 ("Rehacer el cambio deshecho (Ctrl+May\xc3\xbas+Z o Ctrl+Y)"));

    // Each handler refreshes straight after the session call, so the row shows the result without
    // waiting for the next timer refresh.
    slotA.onClick = [this] { session.switchTo (Slot::a); refresh(); };
    slotB.onClick = [this] { session.switchTo (Slot::b); refresh(); };
    copy.onClick = [this] { session.copyToOtherSlot(); refresh(); };
    undo.onClick = [this] { session.undo(); refresh(); };
    redo.onClick = [this] { session.redo(); refresh(); };

    // The copy button starts as "A->B", which never equals copyText's arrow form, so this first
    // refresh also gives it its tooltip.
    refresh();
}

CompareBar::~CompareBar() = default;

juce::String CompareBar::copyText (Slot active)
{
    return juce::String (slotName (active)) + juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")) + slotName (otherSlot (active));
}

void CompareBar::refresh()
{
    const auto active = session.activeSlot();
    // With a notification, a changed toggle state would count as a click and run onClick, turning
    // a mere display update into another switchTo.
    slotA.setToggleState (active == Slot::a, juce::dontSendNotification);
    slotB.setToggleState (active == Slot::b, juce::dontSendNotification);

    const auto text = copyText (active);
    // The tooltip depends on the active slot alone, as the text does, so one comparison covers
    // both and repeated refreshes leave them untouched.
    if (copy.getButtonText() != text)
    {
        copy.setButtonText (text);
        copy.setTooltip (juce::String ("Copia los ajustes que suenan (") + slotName (active) + ") en " + slotName (otherSlot (active)));
    }
    undo.setEnabled (session.canUndo());
    redo.setEnabled (session.canRedo());
}

void CompareBar::resized()
{
    // Each removeFromLeft shortens r, so the order of calls is the order on screen: A 0 to 30, B
    // 34 to 64, copy 70 to 128, undo 146 to 180, redo 184 to 218.
    auto r = getLocalBounds();
    slotA.setBounds (r.removeFromLeft (slotWidth));
    r.removeFromLeft (gapBetweenSlots);
    slotB.setBounds (r.removeFromLeft (slotWidth));
    r.removeFromLeft (gapBeforeCopy);
    copy.setBounds (r.removeFromLeft (copyWidth));
    r.removeFromLeft (gapBeforeHistory);
    undo.setBounds (r.removeFromLeft (historyWidth));
    r.removeFromLeft (gapBetweenHistory);
    redo.setBounds (r.removeFromLeft (historyWidth));
}
} // namespace VTX
