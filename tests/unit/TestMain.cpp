#include "../support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

using namespace VTX;
using namespace VTX::test;

// One JUCE runtime for the whole binary: a message manager exists, as in a host.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    // Every processor creates its preset folder in the user's configuration folder.
    // Each test process gets a configuration folder of its own, so tests never touch
    // the real one and parallel test processes never share preset files.
    const auto configHome = VTX::test::makeTempFolder ("halcyra-unit-config");
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

    const int result = RUN_ALL_TESTS();
    configHome.deleteRecursively();
    return result;
}
