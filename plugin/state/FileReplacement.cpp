#include "FileReplacement.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VTX
{
namespace
{
constexpr const char* temporaryMark = ".tmp-";
constexpr int randomLetters = 6;
// Links followed before a chain counts as a loop (the kernel's own limit).
constexpr int maxLinkHops = 40;
// A file name's limit on Linux file systems, in bytes.
constexpr std::size_t maxNameBytes = 255;

juce::String describe (int error)
{
    char text[256] {};
    // GNU strerror_r: thread-safe, returns the text (not always in `text`).
    return juce::String::fromUTF8 (::strerror_r (error, text, sizeof (text)));
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr (0, slash);
}

std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// Follows `path` through symbolic links to the file they name, which need not exist
// yet (a dangling link's target is created). Empty, with `error`, on a loop.
std::string followLinks (std::string path, int& error)
{
    for (int hop = 0; hop < maxLinkHops; ++hop)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path; // a missing file or folder is reported where it is created
        char target[PATH_MAX];
        const auto length = ::readlink (path.c_str(), target, sizeof (target) - 1);
        if (length <= 0)
        {
            error = errno;
            return {};
        }
        std::string next (target, (std::size_t) length);
        path = next.front() == '/' ? next : folderOf (path) + "/" + next;
    }
    error = ELOOP;
    return {};
}

// ".<name>.tmp-": the name cut (at a character's boundary) so that the temporary
// file's name stays within a file name's limit.
std::string temporaryPrefix (const std::string& name)
{
    const auto room = maxNameBytes - 1 - std::strlen (temporaryMark) - randomLetters;
    auto cut = std::min (name.size(), room);
    while (cut > 0 && cut < name.size() && ((unsigned char) name[cut] & 0xc0) == 0x80)
        --cut;
    return "." + name.substr (0, cut) + temporaryMark;
}

std::string randomLettersText()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[randomLetters] {};
    if (::getrandom (bytes, sizeof (bytes), 0) != (ssize_t) sizeof (bytes))
    {
        // Without the kernel's generator: the time and the process, which only have to
        // differ from a name in use (the file is created exclusively).
        auto seed = (unsigned long long) ::getpid() * 2654435761ull ^ (unsigned long long) juce::Time::getHighResolutionTicks();
        for (auto& b : bytes)
        {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            b = (unsigned char) (seed >> 33);
        }
    }
    std::string text;
    for (auto b : bytes)
        text += letters[b % (sizeof (letters) - 1)];
    return text;
}

bool sameFile (const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Read-only for this program: no write permission bit at all (which the superuser's
// writes would ignore), or none for this user.
bool isReadOnly (const std::string& path, const struct stat& info)
{
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access (path.c_str(), W_OK) != 0;
}
} // namespace

FileReplacement::FileReplacement (const juce::File& target)
{
    int error = 0;
    const auto path = followLinks (target.getFullPathName().toStdString(), error);
    if (path.empty())
    {
        failWith ("could not follow the link " + target.getFullPathName(), error);
        return;
    }
    finalFile = juce::File (juce::String::fromUTF8 (path.c_str()));
    const auto shown = finalFile.getFullPathName();

    struct stat existing {};
    const bool exists = ::stat (path.c_str(), &existing) == 0;
    if (exists && S_ISDIR (existing.st_mode))
    {
        whyNot = shown + " is a folder";
        return;
    }
    if (exists && ! S_ISREG (existing.st_mode))
    {
        whyNot = shown + " is not a regular file";
        return;
    }
    if (exists && isReadOnly (path, existing))
    {
        whyNot = shown + " is read-only";
        return;
    }

    const auto prefix = folderOf (path) + "/" + temporaryPrefix (nameOf (path));
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = prefix + randomLettersText();
        const int fd = ::open (candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            // The file named first: the folder is only why it cannot be written.
            failWith ("could not write " + shown + ": no file can be created in " + juce::String::fromUTF8 (folderOf (path).c_str()),
                      errno);
            return;
        }
        // The lock tells removeStaleTemporaries that this file is being written. It is
        // taken through a second descriptor, so that the written one can be closed (and
        // its close checked) before the rename while the lock is still held.
        const int lockFd = ::open (candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat written {}, locked {}, named {};
        const bool ours = lockFd >= 0 && ::flock (lockFd, LOCK_EX | LOCK_NB) == 0 && ::fstat (fd, &written) == 0
                          && ::fstat (lockFd, &locked) == 0 && ::stat (candidate.c_str(), &named) == 0
                          && sameFile (written, locked) && sameFile (written, named);
        if (! ours)
        {
            // A cleaner of another program took it in the moment between creating and
            // locking it, and removes it: another name.
            ::close (fd);
            if (lockFd >= 0)
                ::close (lockFd);
            continue;
        }
        descriptor = fd;
        lockDescriptor = lockFd;
        temporaryPath = candidate;
        break;
    }
    if (descriptor < 0)
    {
        whyNot = "could not create a temporary file beside " + shown;
        return;
    }

    if (exists)
    {
        // The replacement keeps the permissions the user set on the file, and its owner
        // where the writer may give it (a superuser's run on a user's file).
        ::fchmod (descriptor, existing.st_mode & 07777);
        const bool otherOwner = existing.st_uid != ::geteuid() || existing.st_gid != ::getegid();
        if (otherOwner && ::fchown (descriptor, existing.st_uid, existing.st_gid) != 0)
        {
            // Only the superuser gives files away: the new file stays the writer's.
        }
    }
}

FileReplacement::~FileReplacement()
{
    abandon();
}

void FileReplacement::abandon()
{
    if (descriptor >= 0)
        ::close (descriptor);
    descriptor = -1;
    if (! temporaryPath.empty())
        ::unlink (temporaryPath.c_str());
    temporaryPath.clear();
    if (lockDescriptor >= 0)
        ::close (lockDescriptor);
    lockDescriptor = -1;
}

bool FileReplacement::failWith (const juce::String& what, int error)
{
    whyNot = what + (error != 0 ? ": " + describe (error) : juce::String());
    abandon();
    return false;
}

void FileReplacement::fail (const juce::String& why)
{
    if (whyNot.isEmpty())
        whyNot = why;
    abandon();
}

bool FileReplacement::write (const void* data, std::size_t size)
{
    if (descriptor < 0)
        return false;
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto n = ::write (descriptor, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failWith ("could not write " + finalFile.getFullPathName(), errno);
        if ((std::size_t) n < size)
        {
            // A short write is a failure: trying the rest would only raise SIGXFSZ past a
            // file size limit, which ends a program (a host) that does not ignore it.
            const auto end = (rlim_t) ::lseek (descriptor, 0, SEEK_CUR);
            struct rlimit limit {};
            const bool atLimit = ::getrlimit (RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && end >= limit.rlim_cur;
            return failWith ("could not write " + finalFile.getFullPathName() + ": "
                                 + (atLimit ? "the file size limit (" + juce::String ((juce::int64) limit.rlim_cur) + " bytes) was reached"
                                            : describe (ENOSPC)),
                             0);
        }
        bytes += n;
        size -= (std::size_t) n;
    }
    return true;
}

bool FileReplacement::commit (Existing existing)
{
    if (descriptor < 0)
    {
        if (whyNot.isEmpty())
            whyNot = "could not write " + finalFile.getFullPathName();
        return false;
    }
    const auto shown = finalFile.getFullPathName();
    if (::fsync (descriptor) != 0)
        return failWith ("could not write " + shown, errno);
    // After fsync a close reports only what a network file system kept back; EINTR
    // closes the descriptor all the same.
    const int closed = ::close (descriptor);
    descriptor = -1;
    if (closed != 0 && errno != EINTR)
        return failWith ("could not write " + shown, errno);

    const auto path = finalFile.getFullPathName().toStdString();
    if (existing == Existing::replace)
    {
        if (::rename (temporaryPath.c_str(), path.c_str()) != 0)
            return failWith ("could not replace " + shown, errno);
    }
    else
    {
        // Never over a file that appeared meanwhile: a rename that refuses to replace,
        // or (on file systems without it) a hard link, which refuses too.
        int result = ::renameat2 (AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS))
        {
            result = ::link (temporaryPath.c_str(), path.c_str());
            if (result == 0)
                ::unlink (temporaryPath.c_str());
        }
        if (result != 0)
            return failWith (errno == EEXIST ? shown + " exists" : "could not create " + shown, errno == EEXIST ? 0 : errno);
    }
    temporaryPath.clear();

    // The rename itself lasts through a power cut only once the folder is synced.
    const auto folder = folderOf (path);
    const int folderFd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folderFd >= 0 && (::fsync (folderFd) == 0 || errno == EINVAL);
    const int syncError = errno;
    if (folderFd >= 0)
        ::close (folderFd);
    ::close (lockDescriptor);
    lockDescriptor = -1;
    if (! synced)
    {
        whyNot = shown + " was written, but its folder could not be synced: " + describe (syncError);
        return false;
    }
    return true;
}

int FileReplacement::removeStaleTemporaries (const juce::File& target)
{
    int error = 0;
    const auto path = followLinks (target.getFullPathName().toStdString(), error);
    if (path.empty())
        return 0;
    const auto folder = folderOf (path);
    const auto prefix = temporaryPrefix (nameOf (path));

    int removed = 0;
    DIR* listing = ::opendir (folder.c_str());
    if (listing == nullptr)
        return 0;
    while (const auto* entry = ::readdir (listing))
    {
        const std::string name (entry->d_name);
        if (name.size() != prefix.size() + randomLetters || name.compare (0, prefix.size(), prefix) != 0)
            continue;
        const auto candidate = folder + "/" + name;
        const int fd = ::open (candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {}, named {};
        // Unlocked: no replacement is writing it. Still the same file by that name: not
        // one that a writer made since.
        if (::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode) && ::flock (fd, LOCK_EX | LOCK_NB) == 0
            && ::stat (candidate.c_str(), &named) == 0 && sameFile (opened, named) && ::unlink (candidate.c_str()) == 0)
            ++removed;
        ::close (fd);
    }
    ::closedir (listing);
    return removed;
}

bool replaceFileWith (const juce::File& target, const void* data, std::size_t size, juce::String& problem)
{
    FileReplacement replacement (target);
    if (replacement.write (data, size) && replacement.commit())
        return true;
    problem = replacement.problem();
    return false;
}

bool replaceFileWith (const juce::File& target, const juce::MemoryBlock& content, juce::String& problem)
{
    return replaceFileWith (target, content.getData(), content.getSize(), problem);
}
} // namespace VTX
