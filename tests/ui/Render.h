/*
 * Paints components or drawing callbacks into ARGB images of JUCE's software image type, so that a
 * test can read pixels back or compare them. Each picture starts as a blank filled with a
 * background colour, then gets the drawing on top and is returned by value. Colour predicates
 * judge one pixel at a time and can be handed to the counter, while PNG output happens only when
 * an environment variable is set.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <ostream>

// Drawing components and look operations into software images, and reading pixels back.
namespace VTX::test::render
{
inline juce::Image blank (int width, int height, juce::Colour background = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    return image;
}

inline juce::Image component (juce::Component& c, juce::Colour background = juce::Colours::black)
{
    // The image takes the component's current size, so setSize must come before this call.
    auto image = blank (c.getWidth(), c.getHeight(), background);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

inline juce::Image drawn (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                          juce::Colour background = juce::Colours::black)
{
    auto image = blank (width, height, background);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Warm and saturated: a gold or yellow pixel, however dim.
inline bool goldish (juce::Colour c)
{
    return c.getRed() > 20 && c.getGreen() > 12 && c.getBlue() * 3 < c.getRed();
}

inline bool greyish (juce::Colour c)
{
    // Red and green are each compared with blue, not with each other: red 111, green 89, blue 100
    // passes although red and green differ by 22.
    return std::abs (c.getRed() - c.getBlue()) < 12 && std::abs (c.getGreen() - c.getBlue()) < 12;
}

// How many pixels in the area satisfy the predicate.
inline int count (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& is)
{
    int n = 0;
    // Clipping first means that parts of the area outside the image add nothing to the count.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += is (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

inline bool same (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Writes an image for a person to look at, when HALCYRA_UI_SNAPSHOTS names a folder.
inline void snapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_UI_SNAPSHOTS", {});
    if (folder.isEmpty())
        return;
    const juce::File file = juce::File (folder).getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace VTX::test::render

namespace juce
{
inline void PrintTo (const Colour& c, std::ostream* os)
{
    *os << c.toDisplayString (true);
}
} // namespace juce
