#include "KnobFrames.h"

namespace VTX
{
KnobFrames::KnobFrames (const juce::Image& image)
    : frames (image.isValid() ? juce::jmax (image.getHeight() / image.getWidth(), 1) : 0),
      frameSide (image.isValid() ? image.getWidth() : 0),
      strip (image)
{
}

KnobFrames::KnobFrames (int count, int side, Source s, SourceWithoutWaiting quick)
    : frames (s != nullptr && side > 0 ? juce::jmax (count, 0) : 0),
      frameSide (side),
      source (std::move (s)),
      withoutWaiting (std::move (quick))
{
}

KnobFrames::Shown KnobFrames::frameWithoutWaiting (int index) const
{
    if (withoutWaiting == nullptr || index < 0 || index >= frames)
        return { frame (index), true };
    return withoutWaiting (index);
}

juce::Image KnobFrames::frame (int index) const
{
    if (index < 0 || index >= frames)
        return {};
    if (source != nullptr)
        return source (index);
    // A strip shorter than one frame is that frame, as short as it is: the look draws
    // the square (0, 0, side, side) of whatever it gets.
    return strip.getClippedImage ({ 0, index * frameSide, frameSide, frameSide });
}
} // namespace VTX
