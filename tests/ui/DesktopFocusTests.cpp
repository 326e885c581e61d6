/*
 * Opens a real window with two combo boxes, moves keyboard focus from one to the other, and
 * compares one outline pixel before and after: grey without focus, gold with it.
 */
#include "Render.h"
#include "ui/LookAndFeel.h"
#include "ui/Palette.h"
#include "../support/WindowManagerAtoms.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

// Keyboard focus only exists for components in a window on screen: these tests need
// an X display (ctest runs them under a virtual one).

TEST (OnDesktop, focusedComboBoxHasAGoldOutline)
{
    ASSERT_TRUE (internWindowManagerAtoms()) << "no X display";
    VTX::LookAndFeel look;
    juce::Component window;
    window.setLookAndFeel (&look);
    window.setSize (160, 60);

    juce::ComboBox box, other;
    box.setBounds (10, 10, 118, 30);
    other.setBounds (10, 45, 118, 10);
    window.addAndMakeVisible (box);
    window.addAndMakeVisible (other);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);

    // Column 59 is the middle of the 118-pixel width and row 0 the top edge; each call renders the
    // box anew, so it shows the focus of that moment.
    const auto outlineAt = [&] { return render::component (box).getPixelAt (59, 0); };

    // Gives a known unfocused start, whatever had focus when the window opened.
    other.grabKeyboardFocus();
    ASSERT_FALSE (box.hasKeyboardFocus (true));
    const auto unfocused = outlineAt();
    const auto grey = VTX::Col::bg.overlaidWith (VTX::Col::metalDark.withAlpha (0.6f));
    EXPECT_NEAR (unfocused.getRed(), grey.getRed(), 2);
    EXPECT_NEAR (unfocused.getBlue(), grey.getBlue(), 2);

    box.grabKeyboardFocus();
    // With false, focus in a child of the box does not count.
    ASSERT_TRUE (box.hasKeyboardFocus (false));
    const auto focused = outlineAt();
    render::snapshot (render::component (box), "combo_focused");
    EXPECT_EQ (focused, VTX::Col::gold);

    window.removeFromDesktop();
    window.setLookAndFeel (nullptr);
}
