#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VTX
{
class WidenerProcessor;

// What the standalone program remembers from one run to the next, per JACK client
// name: the processor's state (every value and the preset's name, the monitoring
// switches stored as off, the same block a host saves with its project), in
// <pluginConfigFolder>/Standalone/<the name, encoded>.xml.
//
// One name, one file, one program: every client name has a file of its own (the name
// encoded so that no two names share one), and the program that runs with a name holds
// it (a lock beside the file, "<encoded>.lock", released when the program ends however
// it ends). A second program started with a name that is held remembers nothing: it
// reads and writes no file (JACK runs it as "NAME-01").
//
// A file that cannot be read back (not XML, not ours, a state the processor refuses)
// is moved aside, never deleted, and never stops the program. A write that fails keeps
// the file as it was (FileReplacement) and says why. Message thread only.
class RememberedSettings
{
public:
    // Takes the name in `folder` (by default the per-user one), and removes the
    // temporary files a killed run of this name left there.
    explicit RememberedSettings (const juce::String& clientName, const juce::File& folder = defaultFolder());
    ~RememberedSettings();

    // <pluginConfigFolder>/Standalone.
    static juce::File defaultFolder();
    // The file name for a client name: its UTF-8 bytes, each one outside the ASCII
    // letters, the digits and " -_+,()@=" written as %XX (so '.', '/', ':' and '%'
    // too), a space at either end as %20; then ".xml". "Halcyra" is "Halcyra.xml",
    // "Voc:als" is "Voc%3Aals.xml", ".." is "%2E%2E.xml". Past 200 bytes (long names
    // that PipeWire's JACK takes) the encoding is cut and ends in "%%" and a hash of
    // the whole name.
    static juce::String fileNameFor (const juce::String& clientName);
    // The file earlier releases kept the name's values in, when it is another file:
    // the name made a legal file name (characters a file name cannot hold dropped).
    // Read once when the name has no file of its own yet; never written or moved,
    // since other names (those without the dropped characters) may own it.
    juce::File earlierReleasesFile() const;

    // Whether another running program holds the name: then nothing is read or written.
    bool heldByAnother() const noexcept { return heldElsewhere; }

    enum class Restored
    {
        nothingSaved,
        restored,
        setAside,  // the file was damaged: see what()
        notMine    // another program holds the name: see what()
    };
    Restored restoreInto (WidenerProcessor& processor);
    // After setAside: where the damaged file went, or why it could not be moved; after
    // notMine: that this run's values are not remembered, and why.
    const juce::String& what() const noexcept { return message; }

    // Writes the processor's state when it differs from what the file holds. Returns
    // false, with problem(), when it could not be written; the file then stays as it
    // was. Does nothing (and succeeds) while another program holds the name.
    bool save (WidenerProcessor& processor);
    const juce::String& problem() const noexcept { return whyNotSaved; }

    const juce::String clientName;
    const juce::File file;

private:
    void removeLeftovers() const;

    juce::MemoryBlock lastSaved;
    juce::String message, whyNotSaved;
    int lockDescriptor = -1;
    bool heldElsewhere = false;

    JUCE_DECLARE_NON_COPYABLE (RememberedSettings)
};
} // namespace VTX
