#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours and its one way of making fonts. Every editor component draws
// with these; alpha variants are made where they are used (withAlpha).
namespace VTX
{
namespace Col
{
// Plain constants, initialised when the module loads and never changed; nothing reads
// them during static initialisation of another unit.
inline const juce::Colour bg { 0xff0b0b0fu };         // darkest surface: control faces, text on gold
inline const juce::Colour panel { 0xff111111u };      // raised surfaces: popup menus, bubbles
inline const juce::Colour metalLight { 0xffd9d9d9u }; // light metal highlights
inline const juce::Colour metalDark { 0xffb8b8b8u };  // metal lines, outlines, captions, knob track
inline const juce::Colour gold { 0xfff2b705u };       // accent: value ring, arrows, active outlines
inline const juce::Colour goldBright { 0xffffe600u }; // bright accent: gradient ends, focus, caret
inline const juce::Colour text { 0xffeaeaeau };       // ordinary text
inline const juce::Colour side { 0xff5fb3d9u };       // the graph's width trace: the side's share
} // namespace Col

// The platform's default sans-serif at the given height, bold or plain, with extra
// kerning (a factor of the height added between characters).
juce::Font makeFont (float height, bool bold, float extraKerning);
} // namespace VTX
