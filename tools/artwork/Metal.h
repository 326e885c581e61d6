#pragma once

#include "Glyphs.h"
#include "Raster.h"

// Finishes shared by the two logos.
namespace art
{
// Polished silver and gold, from the top (t = 0) to the bottom (t = 1) of a shape.
Rgb silverAt (float t);
Rgb goldAt (float t);

// Composites lettering as raised metal onto the canvas: soft drop shadow, thin dark
// outline, then silver letters and gold accents with bevelled edges. `top` and
// `capHeight` place the colour ramp on the letters. The lettering and every length
// are in output pixels; `zoom` (output pixels per design pixel) only sizes the
// brushing grain, which is drawn per design pixel.
void paintLettering (Canvas& canvas, const Lettering& lettering, float top, float capHeight,
                     float shadowOffset, float shadowSigma, float outline, int zoom);
} // namespace art
