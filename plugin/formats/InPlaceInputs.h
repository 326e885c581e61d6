#pragma once

#include <algorithm>

namespace VTX
{
// The signal chain works in place on the outputs, so each input is first brought to
// its output. A host may hand an input the very buffer of an output: LV2 lets it
// connect any input and any output to one buffer, CLAP hosts process in place, and
// PipeWire's JACK gives an input connected to nothing but an output of the same
// client that output's buffer (the program's out_left patched into its in_right). The
// order here reads every input before its buffer is overwritten, so the chain gets
// what separate buffers hold: in place costs nothing, a crossed pair is swapped in
// place, otherwise the input that lives in the other output's buffer moves first.
// With separate buffers this costs the pointer comparisons.

// One input into its output; a missing input (nullptr) is silence.
inline void bringInput (const float* in, float* out, int n) noexcept
{
    if (in == nullptr)
        std::fill (out, out + n, 0.0f);
    else if (in != out)
        std::copy (in, in + n, out);
}

// Both inputs into two outputs that are not one buffer. Allocates nothing; any thread.
inline void bringInputsToOutputs (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept
{
    if (inLeft == outRight && inRight == outLeft)
    {
        // Each input already lies in the other output's buffer.
        std::swap_ranges (outLeft, outLeft + n, outRight);
    }
    else if (inRight == outLeft)
    {
        // The right input lives where the left output goes: it moves first.
        bringInput (inRight, outRight, n);
        bringInput (inLeft, outLeft, n);
    }
    else
    {
        // The left input may live where the right output goes: it moves first.
        bringInput (inLeft, outLeft, n);
        bringInput (inRight, outRight, n);
    }
}
} // namespace VTX
