#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>

#include <sys/mount.h>

namespace VTX::test
{
// A file system of our own on `where` (a small tmpfs, or the folder again read-only),
// for the superuser, who writes past every permission bit; nothing where mounting is
// not allowed.
class ScopedMount
{
public:
    static ScopedMount tmpfs (const juce::File& where, int kilobytes)
    {
        ScopedMount m (where);
        const auto options = "size=" + std::to_string (kilobytes) + "k";
        m.mounted = ::mount ("tmpfs", m.path.c_str(), "tmpfs", 0, options.c_str()) == 0;
        return m;
    }
    static ScopedMount readOnly (const juce::File& where)
    {
        ScopedMount m (where);
        m.mounted = ::mount (m.path.c_str(), m.path.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (m.mounted && ::mount (nullptr, m.path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            m.unmount();
        return m;
    }
    ScopedMount (ScopedMount&& other) noexcept : path (other.path), mounted (std::exchange (other.mounted, false)) {}
    ~ScopedMount() { unmount(); }
    bool ok() const noexcept { return mounted; }

private:
    explicit ScopedMount (const juce::File& where) : path (where.getFullPathName().toStdString()) {}
    void unmount()
    {
        if (mounted)
            ::umount2 (path.c_str(), MNT_DETACH);
        mounted = false;
    }
    std::string path;
    bool mounted = false;
};

// Fills the file system of `folder` with a file "filler" until a write fails.
inline void fillTheDisk (const juce::File& folder)
{
    juce::FileOutputStream filler (folder.getChildFile ("filler"));
    const std::string block (4096, 'f');
    while (filler.write (block.data(), block.size()) && filler.getPosition() < (64 << 20))
        filler.flush();
}
} // namespace VTX::test
