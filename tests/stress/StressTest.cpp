// One thread plays the host's audio thread, calling processBlock without pause with
// block sizes that change from block to block, while this (the message) thread
// automates every parameter, applies factory and user presets, saves and restores
// the state, and opens, paints and closes the editor. Built with ThreadSanitizer,
// any data race is a failure. Bounded by HALCYRA_STRESS_SECONDS (default 10).
#include "PluginEditor.h"
#include "../support/MessagePump.h"
#include "PluginProcessor.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace VTX;
using namespace VTX::test;

namespace
{
double stressSeconds()
{
    if (auto* s = std::getenv ("HALCYRA_STRESS_SECONDS"))
        return juce::jmax (0.5, std::atof (s));
    return 10.0;
}

constexpr int maxBlock = 4096;
} // namespace

TEST (Stress, AudioThreadAgainstEverythingTheMessageThreadDoes)
{
    auto home = VTX::test::makeTempFolder ("halcyra-stress-home");
    setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);

    WidenerProcessor processor;
    processor.prepareToPlay (48000.0, maxBlock);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> nonFinite { false };

    // Allocated here, before the audio thread starts; the thread only views it.
    juce::AudioBuffer<float> storage (2, maxBlock);

    std::thread audio ([&] {
        juce::MidiBuffer midi;
        juce::Random random (1);
        const int sizes[] = { 1, 7, 64, 512, 333, 4096, 0, 128, 2048, 31 };
        int k = 0;
        while (! stop.load())
        {
            const int n = sizes[k++ % (int) std::size (sizes)];
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, random.nextFloat() - 0.5f);
            processor.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (block.getSample (ch, i)))
                        nonFinite = true;
            blocks.fetch_add (1);
        }
    });

    juce::Random random (2);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (stressSeconds());
    // The time, and at least five rounds however slow a loaded machine or a sanitizer
    // build makes them (a round that opens the editor can take a second there).
    int round = 0;
    while (std::chrono::steady_clock::now() < end || round <= 4)
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (random.nextFloat());

        processor.presetManager.applyFactoryPreset (random.nextInt ((int) VTX::PresetManager::factory().size()));
        processor.presetManager.saveUserPreset ("Stress " + juce::String (round % 3));
        processor.presetManager.loadUserPreset ("Stress " + juce::String ((round + 1) % 3));
        if (round % 5 == 4)
            processor.presetManager.deleteUserPreset ("Stress " + juce::String ((round + 2) % 3));

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        if (round % 4 == 0)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            for (int tick = 0; tick < 3; ++tick)
            {
                if (auto* timer = dynamic_cast<juce::Timer*> (editor.get()))
                    timer->timerCallback();
                editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            }
        }

        VTX::test::pumpMessages (1);
        ++round;
    }

    stop = true;
    audio.join();
    processor.releaseResources();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (round, 4);
    EXPECT_FALSE (nonFinite.load());
    home.deleteRecursively();
}
