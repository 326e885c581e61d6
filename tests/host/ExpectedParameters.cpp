/*
 * Builds the parameter table once, on the first call, and hands every caller that same array.
 */
#include "ExpectedParameters.h"

#include "state/Parameters.h"
#include "../support/ParameterHome.h"

namespace VTX::test::host
{
const juce::Array<juce::AudioProcessorParameter*>& expectedParameters()
{
    static ParameterHome table (params::createLayout());
    return table.getParameters();
}
} // namespace VTX::test::host
