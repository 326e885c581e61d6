#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace VTX
{
// The one way the product writes a file of the user's (remembered settings, presets,
// the window size, rendered sound files): the new content goes into a temporary file
// beside the target, every write and the close are checked (a short write is a
// failure), the file is synced, renamed over the target, and the folder synced. On any
// failure the target stays exactly as it was and the temporary file is removed.
//
// - A target that is a symbolic link (or a chain of them) is written where it points;
//   the link stays.
// - A target that exists and is read-only (no write permission bit, or none for this
//   user) is refused; so is one that is not a regular file (a folder, a device).
// - The replacement keeps the old file's permissions (and owner, where allowed).
// - The temporary file is ".<target's name>.tmp-XXXXXX", hidden and never ending in
//   the target's extension, so no folder listing (the presets, a find over rendered
//   files) takes it for a file of its kind. While it is written it holds a lock, so
//   removeStaleTemporaries removes only those that a killed run left behind.
//
// Any thread; one FileReplacement on one thread at a time.
class FileReplacement
{
public:
    // Opens the temporary file; problem() says why when it could not.
    explicit FileReplacement (const juce::File& target);
    ~FileReplacement(); // removes the temporary file unless committed

    bool isOpen() const noexcept { return descriptor >= 0; }
    // For writers that need a file descriptor (a sound file library): what they write
    // goes into the temporary file. Their errors are theirs to report (fail()).
    int fileDescriptor() const noexcept { return descriptor; }
    // The file the content replaces (a link's target).
    const juce::File& destination() const noexcept { return finalFile; }

    // Appends `size` bytes; false (and problem()) unless every byte was written.
    bool write (const void* data, std::size_t size);
    // Marks the replacement failed (a writer's own error): commit() then refuses.
    void fail (const juce::String& why);

    enum class Existing
    {
        replace, // an existing target is replaced
        keep     // an existing target is kept: commit() fails, saying so
    };
    // Syncs and closes the temporary file and moves it over the destination, then
    // syncs the folder. False, with problem(), when any step failed; the destination is
    // then as it was.
    bool commit (Existing existing = Existing::replace);

    // Why the replacement failed, naming the file; empty while nothing failed.
    const juce::String& problem() const noexcept { return whyNot; }

    // Removes the temporary files of earlier replacements of `target` that no running
    // replacement holds (a killed program's). Returns how many it removed.
    static int removeStaleTemporaries (const juce::File& target);

private:
    void abandon();
    bool failWith (const juce::String& what, int error);

    juce::File finalFile;
    std::string temporaryPath;
    int descriptor = -1; // the temporary file, written
    int lockDescriptor = -1; // the same file, locked until it is renamed or removed
    juce::String whyNot;

    JUCE_DECLARE_NON_COPYABLE (FileReplacement)
};

// The whole replacement at once. False, with `problem`, when the target was kept as it
// was.
bool replaceFileWith (const juce::File& target, const void* data, std::size_t size, juce::String& problem);
bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& content, juce::String& problem);
} // namespace VTX
