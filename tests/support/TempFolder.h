#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace VTX::test
{
// A new, empty folder under the temporary folder, made with mkdtemp: the name is
// chosen and the folder created in one step, so test processes that ctest starts at
// the same moment never end up sharing (and deleting) each other's folder.
inline juce::File makeTempFolder (const char* prefix)
{
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (juce::String (prefix) + "-XXXXXX")
                             .getFullPathName()
                             .toStdString();
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back ('\0');
    if (::mkdtemp (path.data()) == nullptr)
        return {};
    return juce::File (juce::String (path.data()));
}
} // namespace VTX::test
