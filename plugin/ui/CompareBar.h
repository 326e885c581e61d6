#pragma once

#include "state/EditSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VTX
{
// The header's row of the instance's comparison and history: "A" and "B" (the slot
// that plays is lit), the copy button ("A→B" while A plays, "B→A" while B does), undo
// and redo (dimmed while there is nothing to take back or bring back). The buttons
// only ask the session; what they show follows it at every refresh (the editor's
// timer), whoever changed it. Message thread only.
//
// Children, found by component ID: "slotAButton", "slotBButton", "copyButton",
// "undoButton", "redoButton".
class CompareBar : public juce::Component
{
public:
    explicit CompareBar (EditSession& session);
    ~CompareBar() override;

    void resized() override;

    // The buttons as the session stands now.
    void refresh();

    // The width the row takes, in design pixels; its height is the window's to give.
    static constexpr int width = 218;

    // What the copy button says while `active` plays: "A→B" or "B→A" (the arrow is drawn).
    static juce::String copyText (Slot active);

    // A button that draws a glyph of its own on the look's button face: arrows that no
    // font needs to hold.
    class GlyphButton : public juce::Button
    {
    public:
        enum class Glyph
        {
            letter,   // the button's text
            copy,     // "A→B" or "B→A", after the text's first and last letters
            undo,     // an arrow turning back to the left
            redo      // the same, to the right
        };

        GlyphButton (const juce::String& name, Glyph glyph);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        Glyph glyph;
    };

private:
    EditSession& session;
    GlyphButton slotA { "A", GlyphButton::Glyph::letter };
    GlyphButton slotB { "B", GlyphButton::Glyph::letter };
    GlyphButton copy { "A->B", GlyphButton::Glyph::copy };
    GlyphButton undo { "Undo", GlyphButton::Glyph::undo };
    GlyphButton redo { "Redo", GlyphButton::Glyph::redo };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareBar)
};
} // namespace VTX
