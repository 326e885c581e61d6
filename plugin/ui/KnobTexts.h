#pragma once

#include "state/Parameters.h"

namespace VTX
{
// The texts of the knobs whose value boxes show texts of their own rather than the
// host's, each one rule that shows, reads and says whether a text holds a value, like
// the parameters' own (state/Parameters.h). The graph names its width bands' widths by
// the same rule as their knobs.
namespace knobTexts
{
// In percent: 1.15 shows "115 %" (halves round to the even neighbour); a typed text's
// leading number in percent ("85 %" or "85" is 0.85). WIDTH, AIR and the band widths.
extern const ValueText percent;

// With its sign and unit ("+1.5 dB"), read as the host's texts are. OUTPUT.
extern const ValueText signedDecibels;
} // namespace knobTexts
} // namespace VTX
