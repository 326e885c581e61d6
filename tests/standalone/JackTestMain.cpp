// The JACK tests' main: the unit tests' (one JUCE runtime, a configuration folder of the
// process's own), with the JACK servers kept where no other process sees them.
#include "PrivateJackRegistry.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // Before any thread: see PrivateJackRegistry.h.
    VTX::test::enterPrivateJackRegistry();

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    const auto configHome = VTX::test::makeTempFolder ("halcyra-jack-config");
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

    const int result = RUN_ALL_TESTS();
    configHome.deleteRecursively();
    return result;
}
