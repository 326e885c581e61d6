// The one way files of the user's are written (FileReplacement): what a failure keeps,
// links, permissions, and the temporary files a killed writer leaves.
#include "state/FileReplacement.h"
#include "../support/ScopedMount.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace VTX;
using VTX::test::ScopedMount;

namespace
{
struct Replacement : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }
    void TearDown() override
    {
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    // The folder's entries, sorted, "name" each ("name -> target" for a link).
    std::string listing (const juce::File& in) const
    {
        juce::StringArray names;
        for (const auto& f : in.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            names.add (f.getFileName() + (f.isSymbolicLink() ? " -> " + f.getLinkedTarget().getFileName() : juce::String()));
        // The hidden ones too: a temporary file left behind is one.
        for (const auto& f : in.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            names.addIfNotAlreadyThere (f.getFileName());
        names.sort (false);
        return names.joinIntoString (", ").toStdString();
    }

    static bool replace (const juce::File& target, const std::string& text, juce::String& problem)
    {
        return replaceFileWith (target, text.data(), text.size(), problem);
    }

    const juce::File folder = test::makeTempFolder ("halcyra-replace");
    const juce::File target = folder.getChildFile ("Halcyra.xml");
    // The size of the remembered settings the file size limit cut (523 bytes).
    const std::string good = std::string (500, 'g') + " the good settings file\n";
    const std::string next = std::string (500, 'n') + " the next settings file\n";
};
} // namespace

// Whatever fails, the target is exactly as it was, no temporary file stays, and the
// problem names the file and the cause.
TEST_F (Replacement, KeepsTheTargetOnAnyFailure)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> prepare;
        const char* says;
    };
    const Case cases[] = {
        { "a read-only file (0444)", [] (const juce::File& f) { ::chmod (f.getFullPathName().toRawUTF8(), 0444); },
          "is read-only" },
        { "a folder where the file should be", [] (const juce::File& f) { f.deleteFile(); f.createDirectory(); },
          "is a folder" },
        { "links that point at each other",
          [] (const juce::File& f) {
              f.deleteFile();
              ::symlink ("loop-b", f.getFullPathName().toRawUTF8());
              ::symlink (f.getFileName().toRawUTF8(), f.getSiblingFile ("loop-b").getFullPathName().toRawUTF8());
          },
          "could not follow" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        folder.createDirectory();
        ASSERT_TRUE (target.replaceWithText (good, false, false, "\n"));
        c.prepare (target);
        const auto before = listing (folder);
        juce::String problem;
        EXPECT_FALSE (replace (target, next, problem));
        EXPECT_TRUE (problem.contains (c.says)) << problem;
        EXPECT_TRUE (problem.contains (folder.getFullPathName())) << problem;
        EXPECT_EQ (listing (folder), before);
        if (target.existsAsFile())
        {
            EXPECT_EQ (target.loadFileAsString().toStdString(), good);
        }
    }

    // A writer's own error (a sound file library's): nothing is committed.
    folder.deleteRecursively();
    folder.createDirectory();
    FileReplacement failing (target);
    ASSERT_TRUE (failing.isOpen()) << failing.problem();
    EXPECT_TRUE (failing.write ("x", 1));
    failing.fail ("the encoder gave up");
    EXPECT_FALSE (failing.commit());
    EXPECT_EQ (failing.problem(), "the encoder gave up");
    EXPECT_EQ (listing (folder), "");
}

// Under a 200-byte file size limit (prlimit --fsize=200) the write is short: a failure,
// and the 523-byte file stays. In a child process, which takes the limit alone.
TEST_F (Replacement, AShortWriteIsAFailure)
{
    ASSERT_TRUE (target.replaceWithText (good, false, false, "\n"));
    const auto pid = ::fork();
    if (pid == 0)
    {
        const rlimit limit { 200, 200 };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        juce::String problem;
        const bool written = replace (target, next, problem);
        ::_exit (! written && problem.contains ("file size limit (200 bytes)") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
    EXPECT_EQ (target.loadFileAsString().toStdString(), good);
    EXPECT_EQ (listing (folder), "Halcyra.xml");
}

// A full disk, on a file system of the test's own.
TEST_F (Replacement, KeepsTheTargetOnAFullDisk)
{
    const auto disk = folder.getChildFile ("disk");
    ASSERT_TRUE (disk.createDirectory());
    const auto mount = ScopedMount::tmpfs (disk, 64);
    if (! mount.ok())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const auto onDisk = disk.getChildFile ("Halcyra.xml");
    ASSERT_TRUE (onDisk.replaceWithText (good, false, false, "\n"));
    test::fillTheDisk (disk);
    juce::String problem;
    EXPECT_FALSE (replace (onDisk, next, problem));
    EXPECT_TRUE (problem.contains ("space")) << problem;
    EXPECT_EQ (onDisk.loadFileAsString().toStdString(), good);
    EXPECT_EQ (listing (disk), "Halcyra.xml, filler");
}

// A read-only folder: for the superuser (as whom CI runs), who writes into folders
// whatever their permission bits, the folder mounted again read-only.
TEST_F (Replacement, KeepsTheTargetInAReadOnlyFolder)
{
    ASSERT_TRUE (target.replaceWithText (good, false, false, "\n"));
    std::optional<ScopedMount> mount;
    if (::geteuid() == 0)
    {
        mount.emplace (ScopedMount::readOnly (folder));
        if (! mount->ok())
            GTEST_SKIP() << "no read-only bind mount here";
    }
    else
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    }
    juce::String problem;
    EXPECT_FALSE (replace (target, next, problem));
    // On a read-only file system the file itself is read-only; in a folder of mode
    // 0555 the temporary file cannot be made.
    EXPECT_TRUE (problem == target.getFullPathName() + " is read-only"
                 || problem.startsWith ("could not write " + target.getFullPathName() + ": no file can be created in "
                                       + folder.getFullPathName()))
        << problem;
    EXPECT_EQ (target.loadFileAsString().toStdString(), good);
    mount.reset();
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

// A link is followed to its target, which is replaced; the link stays a link. A
// dangling link's target is created. The file keeps its permissions.
TEST_F (Replacement, WritesWhereALinkPointsAndKeepsPermissions)
{
    const auto real = folder.getChildFile ("real.xml");
    ASSERT_TRUE (real.replaceWithText (good, false, false, "\n"));
    ::chmod (real.getFullPathName().toRawUTF8(), 0600);
    ASSERT_EQ (::symlink ("real.xml", folder.getChildFile ("middle.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("middle.xml", target.getFullPathName().toRawUTF8()), 0);

    juce::String problem;
    ASSERT_TRUE (replace (target, next, problem)) << problem;
    EXPECT_EQ (real.loadFileAsString().toStdString(), next);
    EXPECT_EQ (listing (folder), "Halcyra.xml -> middle.xml, middle.xml -> real.xml, real.xml");
    struct stat info {};
    ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0600u);

    const auto elsewhere = folder.getChildFile ("sub");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto dangling = folder.getChildFile ("dangling.xml");
    ASSERT_EQ (::symlink ((elsewhere.getFullPathName() + "/new.xml").toRawUTF8(), dangling.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (replace (dangling, good, problem)) << problem;
    EXPECT_EQ (elsewhere.getChildFile ("new.xml").loadFileAsString().toStdString(), good);
    EXPECT_TRUE (dangling.isSymbolicLink());
}

// keep: an existing file is never replaced, even one that appears after the check.
TEST_F (Replacement, KeepingAnExistingFileRefusesToReplaceIt)
{
    {
        FileReplacement first (target);
        ASSERT_TRUE (first.write (good.data(), good.size()));
        ASSERT_TRUE (first.commit (FileReplacement::Existing::keep)) << first.problem();
    }
    FileReplacement second (target);
    ASSERT_TRUE (second.write (next.data(), next.size()));
    EXPECT_FALSE (second.commit (FileReplacement::Existing::keep));
    EXPECT_TRUE (second.problem().contains ("exists")) << second.problem();
    EXPECT_EQ (target.loadFileAsString().toStdString(), good);
    EXPECT_EQ (listing (folder), "Halcyra.xml");
}

// What a killed writer left is removed; what a running writer holds, and the
// temporary files of other targets, stay.
TEST_F (Replacement, RemovesOnlyTheTemporaryFilesAKilledWriterLeft)
{
    ASSERT_TRUE (target.replaceWithText (good, false, false, "\n"));
    const auto make = [this] (const char* name) {
        const auto f = folder.getChildFile (name);
        f.replaceWithText ("half a fi");
        return f;
    };
    make (".Halcyra.xml.tmp-Ab12Cd");
    make (".Other.xml.tmp-Ab12Cd");
    make (".Halcyra.xml.tmp-longer1");
    FileReplacement running (target);
    ASSERT_TRUE (running.isOpen());

    EXPECT_EQ (FileReplacement::removeStaleTemporaries (target), 1);
    EXPECT_FALSE (folder.getChildFile (".Halcyra.xml.tmp-Ab12Cd").exists());
    // The running one is still there, and commits.
    ASSERT_TRUE (running.write (next.data(), next.size()));
    EXPECT_TRUE (running.commit()) << running.problem();
    EXPECT_EQ (target.loadFileAsString().toStdString(), next);
    EXPECT_EQ (listing (folder), ".Halcyra.xml.tmp-longer1, .Other.xml.tmp-Ab12Cd, Halcyra.xml");
}
