#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VTX
{
// The window background's context menu: "Window size" over one item per offered
// size ("100 %" to "200 %"), the current one ticked. Choosing an item calls `choose`
// with its scale (asynchronously, after the menu has closed, as JUCE runs item
// actions), so showing the menu and a test that picks an item through the menu's own
// items take the same path. Message thread only.
namespace WindowSizeMenu
{
    constexpr const char* title = "Window size";

    // `currentScale` is ticked when it is one of the offered sizes.
    juce::PopupMenu build (float currentScale, std::function<void (float)> choose);

    // "125 %" for 1.25.
    juce::String itemText (float scale);
} // namespace WindowSizeMenu
} // namespace VTX
