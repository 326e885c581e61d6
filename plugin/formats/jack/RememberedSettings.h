#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VTX
{
class WidenerProcessor;

// What the standalone program remembers from one run to the next, per JACK client
// name: the processor's state (every value and the preset's name, the monitoring
// switches stored as off, the same block a host saves with its project), in
// <pluginConfigFolder>/Standalone/<client name>.xml.
//
// A file that cannot be read back (not XML, not ours, a state the processor refuses)
// is moved aside, never deleted, and never stops the program. Message thread only.
class RememberedSettings
{
public:
    explicit RememberedSettings (juce::File settingsFile);

    // The file for a client name (made a legal file name; "Halcyra" when nothing of
    // it is left) in the per-user configuration folder.
    static juce::File fileFor (const juce::String& clientName);

    enum class Restored
    {
        nothingSaved,
        restored,
        setAside // the file was damaged: see what()
    };
    Restored restoreInto (WidenerProcessor& processor);
    // After setAside: where the damaged file went, or why it could not be moved.
    const juce::String& what() const noexcept { return message; }

    // Writes the processor's state when it differs from what the file holds (through a
    // temporary file beside it, so a crash never leaves half a file). Returns false
    // when the file could not be written.
    bool save (WidenerProcessor& processor);

    const juce::File file;

private:
    juce::MemoryBlock lastSaved;
    juce::String message;
};
} // namespace VTX
