#include "HostParameters.h"

#include "state/Parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VTX
{
HostParameters::HostParameters (juce::AudioProcessor& processor)
{
    const auto& list = processor.getParameters();
    jassert ((size_t) list.size() == numParams);

    for (const auto& row : params::all())
    {
        const auto i = (size_t) row.param;
        parameters[i] = dynamic_cast<juce::RangedAudioParameter*> (list[(int) i]);
        jassert (parameters[i] != nullptr && parameters[i]->getParameterID() == row.id);
        current[i].store (parameters[i]->convertFrom0to1 (parameters[i]->getValue()));
        parameters[i]->addListener (this);
    }
}

HostParameters::~HostParameters()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

bool HostParameters::setFromHost (Param p, float plainValue) noexcept
{
    const auto i = (size_t) p;
    if (std::isnan (plainValue) || (! hostOwnsValues && editorGesture[i].load (std::memory_order_acquire)))
        return false;

    // Where the plug-in owns the values, the value plays as the parameter object takes
    // it, limited to its range and on its step (Width 1.234 as 1.23): the value the
    // plug-in reports back and a saved state holds is then what plays. Where the host
    // owns them (LV2's ports), its value plays as it is, limited to the range: the
    // port's value is what the host shows and saves.
    const auto& parameter = *parameters[i];
    const auto& range = parameter.getNormalisableRange();
    const float asTaken = hostOwnsValues ? range.convertFrom0to1 (range.convertTo0to1 (plainValue))
                                         : parameter.convertFrom0to1 (parameter.convertTo0to1 (plainValue));
    current[i].store (asTaken, std::memory_order_release);
    hostValueWaits[i].store (true, std::memory_order_release);
    return true;
}

void HostParameters::setHostGesture (Param p, bool begins) noexcept
{
    if (hostGestureOpen[(size_t) p].exchange (begins, std::memory_order_acq_rel) == begins)
        return; // a second begin, or an end without its begin
    if (! begins)
        hostGesturesEnded.fetch_add (1, std::memory_order_acq_rel);
}

HostParameters::HostGestures HostParameters::hostGestures() const noexcept
{
    HostGestures g;
    // The count first: a gesture that ends while the flags are read is counted as ended.
    g.ended = hostGesturesEnded.load (std::memory_order_acquire);
    for (const auto& open : hostGestureOpen)
        g.open += open.load (std::memory_order_acquire) ? 1 : 0;
    return g;
}

bool HostParameters::setModulationFromHost (Param p, double offset) noexcept
{
    if (std::isnan (offset) || ! params::info (p).isModulatable)
        return false;
    // Beyond the range's width an offset moves nothing further; limiting it here keeps
    // an infinite one finite.
    const auto& row = params::info (p);
    const double span = (double) row.maximum - (double) row.minimum;
    modulation[(size_t) p].store ((float) juce::jlimit (-span, span, offset), std::memory_order_release);
    return true;
}

float HostParameters::value (Param p) const noexcept
{
    return current[(size_t) p].load (std::memory_order_acquire);
}

bool HostParameters::playsAsHostValue (Param p, float plainValue) const noexcept
{
    if (std::isnan (plainValue))
        return false;
    const auto& range = parameters[(size_t) p]->getNormalisableRange();
    // Both on the parameter's step, where it has one (a slope of 1.99 plays as 2).
    const float asTaken = range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (plainValue)));
    const float plays = range.snapToLegalValue (value (p));
    // 16 float steps of the range's largest magnitude: one or two round trips move a
    // value by at most about one (over every float of Mono Maker's range: 6.1e-5 Hz,
    // one step of 500), while the finest difference a host or a user makes (a
    // hundredth of Width, a tenth of a hertz) is thousands of them.
    const float tolerance = 16.0f * std::numeric_limits<float>::epsilon()
                            * std::max (std::abs (range.start), std::abs (range.end));
    return std::abs (asTaken - plays) <= tolerance;
}

ChainInputs HostParameters::values() const noexcept
{
    ChainInputs inputs;
    for (size_t i = 0; i < numParams; ++i)
    {
        const float set = current[i].load (std::memory_order_acquire);
        const float offset = modulation[i].load (std::memory_order_acquire);
        if (offset == 0.0f)
        {
            inputs.values[i] = set; // exactly the value: no modulation is no change at all
            continue;
        }
        const auto& row = params::all()[i];
        inputs.values[i] = (float) juce::jlimit ((double) row.minimum, (double) row.maximum, (double) set + (double) offset);
    }
    return inputs;
}

void HostParameters::updateProcessor()
{
    const juce::ScopedValueSetter<bool> updating (updatingProcessor, true);

    for (size_t i = 0; i < numParams; ++i)
    {
        // While the editor holds the knob, and a moment after, the knob stays where the
        // user put it; the host's value reaches it afterwards.
        if (editorGesture[i].load (std::memory_order_acquire))
            continue;
        if (knobWaits[i] > 0)
        {
            --knobWaits[i];
            continue;
        }
        if (! hostValueWaits[i].exchange (false, std::memory_order_acq_rel))
            continue;
        // The latest value, whoever set it last: an editor change since then is newer
        // than the host's and stays.
        auto& parameter = *parameters[i];
        const auto normalised = parameter.convertTo0to1 (current[i].load (std::memory_order_acquire));
        if (parameter.getValue() != normalised)
            parameter.setValueNotifyingHost (normalised);
    }
}

bool HostParameters::hasChanges() const noexcept
{
    if (written.load (std::memory_order_acquire) != taken.load (std::memory_order_acquire))
        return true;
    for (const auto& bits : overflow)
        if (bits.load (std::memory_order_acquire) != 0)
            return true;
    return false;
}

void HostParameters::push (Change change) noexcept
{
    const auto i = (size_t) change.param;
    const auto at = written.load (std::memory_order_relaxed);
    if (at - taken.load (std::memory_order_acquire) < queueSize)
    {
        queue[at % queueSize] = change;
        written.store (at + 1, std::memory_order_release);
    }
    else if (change.kind == Change::Kind::value)
    {
        overflow[i].fetch_or (lostValue, std::memory_order_acq_rel);
    }
    else if (change.kind == Change::Kind::gestureEnd)
    {
        overflow[i].fetch_or (lostEnd, std::memory_order_acq_rel);
    }
    // A lost begin: the host sees the values without it, and the end alone is dropped
    // as an end without its begin.
    if (onChange)
        onChange (change.param);
}

void HostParameters::parameterValueChanged (int parameterIndex, float normalisedValue)
{
    if (updatingProcessor || ! juce::isPositiveAndBelow (parameterIndex, (int) numParams))
        return;
    const auto i = (size_t) parameterIndex;
    const auto plain = parameters[i]->convertFrom0to1 (normalisedValue);
    // A restore plays at once in every format; an edit plays at once only where the
    // plug-in owns the values, else when the host's value comes back.
    if (restoring || ! hostOwnsValues)
        current[i].store (plain, std::memory_order_release);
    if (! restoring)
        push ({ (Param) i, Change::Kind::value, plain });
}

void HostParameters::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (restoring || ! juce::isPositiveAndBelow (parameterIndex, (int) numParams))
        return;
    const auto i = (size_t) parameterIndex;
    editorGesture[i].store (gestureIsStarting, std::memory_order_release);
    if (hostOwnsValues && ! gestureIsStarting)
    {
        // The knob goes back to what plays, whatever the host made of the drag.
        knobWaits[i] = knobReturnCalls;
        hostValueWaits[i].store (true, std::memory_order_release);
    }
    push ({ (Param) i, gestureIsStarting ? Change::Kind::gestureBegin : Change::Kind::gestureEnd, 0.0f });
}
} // namespace VTX
