#pragma once

// Values a host holds for the parameters when the editor opens, in plain units: each a
// float step or so off what the plug-in makes of it through its parameters' normalised
// ranges (150 Hz becomes 149.99998 Hz, 137.3 Hz 137.29999 Hz, 333 Hz 332.99997 Hz), every
// parameter off its default in some row. Opening the editor on any of them must tell
// the host nothing: no value, no gesture.
namespace VTX::test::host
{
struct HeldValues
{
    float monoFreq, slope, width, air, bypass, output, monoCheck, delta, monoGuard;
};

inline constexpr HeldValues heldValues[] = {
    { 150.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 137.3f, 2.0f, 1.37f, 0.33f, 1.0f, -4.7f, 1.0f, 1.0f, 1.0f },
    { 333.0f, 0.0f, 0.01f, 0.99f, 0.0f, 11.9f, 0.0f, 1.0f, 0.0f },
    { 20.3f, 1.0f, 1.99f, 0.07f, 0.0f, -11.3f, 1.0f, 0.0f, 1.0f },
    { 499.7f, 2.0f, 0.63f, 0.5f, 1.0f, 0.1f, 0.0f, 0.0f, 0.0f },
};
} // namespace VTX::test::host
