#include "WindowSizeMenu.h"

#include "state/WindowSettings.h"

#include <cmath>

namespace VTX::WindowSizeMenu
{
juce::String itemText (float scale)
{
    return juce::String (juce::roundToInt (scale * 100.0f)) + " %";
}

juce::PopupMenu build (float currentScale, std::function<void (float)> choose)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title);

    int id = 1;
    for (const auto scale : WindowSettings::scales)
    {
        juce::PopupMenu::Item item (itemText (scale));
        // A window the host sized by hand sits between the offered sizes: nothing ticked.
        item.setID (id++).setTicked (std::abs (currentScale - scale) < 0.001f).setAction ([choose, scale] {
            if (choose != nullptr)
                choose (scale);
        });
        menu.addItem (std::move (item));
    }
    return menu;
}
} // namespace VTX::WindowSizeMenu
