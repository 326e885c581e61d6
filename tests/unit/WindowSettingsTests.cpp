// The window size setting: where its file lives, what reads back from which contents,
// writing it, and that reading never changes a file.
#include "state/ConfigFolder.h"
#include "state/PresetManager.h"
#include "state/WindowSettings.h"
#include "../support/ConfigHome.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

using namespace VTX;
using namespace VTX::test;

using VTX::WindowSettings;

namespace
{
struct WindowSettingsFile : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Bytes of the file, or "(none)".
    std::string contents() const
    {
        juce::MemoryBlock block;
        if (! file.existsAsFile() || ! file.loadFileAsData (block))
            return "(none)";
        return block.toString().toStdString();
    }

    const juce::File folder = VTX::test::makeTempFolder ("halcyra-window");
    const juce::File file = folder.getChildFile ("Veltrax/Halcyra/window.xml");
    const WindowSettings settings { file };
};

const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string document (const std::string& element)
{
    return declaration + ("\n" + element + "\n");
}
} // namespace

TEST (WindowSettingsPlace, LivesBesideThePresetFolderWhereverTheConfigFolderIs)
{
    const auto temp = VTX::test::makeTempFolder ("halcyra-window-xdg");
    for (const char* xdg : { temp.getFullPathName().toRawUTF8(), (const char*) nullptr, "", "relative/config" })
    {
        VTX::test::ScopedConfigHome scope (xdg);
        SCOPED_TRACE (xdg == nullptr ? "(unset)" : xdg);
        EXPECT_EQ (VTX::pluginConfigFolder(), PresetManager::defaultPresetDir().getParentDirectory());
        EXPECT_EQ (WindowSettings::defaultFile(), VTX::pluginConfigFolder().getChildFile ("window.xml"));
        EXPECT_EQ (WindowSettings().file, WindowSettings::defaultFile());
    }
    temp.deleteRecursively();
}

TEST_F (WindowSettingsFile, ReadsOnlyAPlainlyWrittenOfferedScale)
{
    struct Case
    {
        const char* what;
        std::string contents;
        float scale;
    };
    const Case cases[] = {
        { "as written, 100 %", document ("<WINDOW scale=\"1.00\"/>"), 1.0f },
        { "as written, 125 %", document ("<WINDOW scale=\"1.25\"/>"), 1.25f },
        { "as written, 150 %", document ("<WINDOW scale=\"1.50\"/>"), 1.5f },
        { "as written, 175 %", document ("<WINDOW scale=\"1.75\"/>"), 1.75f },
        { "as written, 200 %", document ("<WINDOW scale=\"2.00\"/>"), 2.0f },
        { "by hand, no declaration, other digits", "<WINDOW scale=\"1.5\"/>", 1.5f },
        { "by hand, integer and spaces", "<WINDOW scale=\" 2 \"/>", 2.0f },
        { "other attributes and children ignored", "<WINDOW x=\"1\" scale=\"1.75\"><A/></WINDOW>", 1.75f },
        { "empty", "", 1.0f },
        { "white space", " \n", 1.0f },
        { "not XML", "scale=1.5", 1.0f },
        { "cut short", document ("<WINDOW scale=\"1.5"), 1.0f },
        { "another root", document ("<PARAMS scale=\"1.5\"/>"), 1.0f },
        { "the root in lower case", document ("<window scale=\"2\"/>"), 1.0f },
        { "the root in mixed case", document ("<Window scale=\"1.5\"/>"), 1.0f },
        { "no scale", document ("<WINDOW/>"), 1.0f },
        { "empty scale", document ("<WINDOW scale=\"\"/>"), 1.0f },
        { "not offered", document ("<WINDOW scale=\"1.3\"/>"), 1.0f },
        { "a percentage", document ("<WINDOW scale=\"150\"/>"), 1.0f },
        { "zero", document ("<WINDOW scale=\"0\"/>"), 1.0f },
        { "negative", document ("<WINDOW scale=\"-1.5\"/>"), 1.0f },
        { "exponent", document ("<WINDOW scale=\"15e-1\"/>"), 1.0f },
        { "decimal comma", document ("<WINDOW scale=\"1,5\"/>"), 1.0f },
        { "trailing text", document ("<WINDOW scale=\"1.5x\"/>"), 1.0f },
        { "two points", document ("<WINDOW scale=\"1.5.0\"/>"), 1.0f },
        { "not a number", document ("<WINDOW scale=\"nan\"/>"), 1.0f },
        { "infinite", document ("<WINDOW scale=\"inf\"/>"), 1.0f },
        { "entity from a DOCTYPE", "<!DOCTYPE WINDOW [<!ENTITY s \"1.5\">]><WINDOW scale=\"&s;\"/>", 1.0f },
        { "over 64 KiB", document ("<WINDOW scale=\"1.5\"/>") + std::string (70000, ' '), 1.0f },
        { "not UTF-8 inside the value", document ("<WINDOW scale=\"1.5\xff\"/>"), 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (c.contents.data(), c.contents.size()));
        EXPECT_EQ (settings.readScale(), c.scale);
    }
}

TEST_F (WindowSettingsFile, AnythingButARegularFileReadsAs100PercentWithoutBlocking)
{
    // Each of these would hang or fail a plain read; none may stall a window opening.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
    };
    const Case cases[] = {
        { "missing file and folder", [] (const juce::File&) {} },
        { "missing file", [] (const juce::File& f) { f.getParentDirectory().createDirectory(); } },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); } },
        { "a named pipe", [] (const juce::File& f) {
              f.getParentDirectory().createDirectory();
              ::mkfifo (f.getFullPathName().toRawUTF8(), 0600);
          } },
        { "a dangling link", [] (const juce::File& f) {
              f.getParentDirectory().createDirectory();
              f.getSiblingFile ("gone.xml").createSymbolicLink (f, true);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory());
        c.make (file);
        EXPECT_EQ (settings.readScale(), 1.0f);
    }
}

TEST_F (WindowSettingsFile, ReadingNeverWritesSoABadFileStaysUntilASizeIsChosen)
{
    // Missing: reading creates neither the file nor its folder.
    EXPECT_EQ (settings.readScale(), 1.0f);
    EXPECT_FALSE (file.getParentDirectory().exists());

    const std::string corrupt = "<WINDOW scale=\"1.5\"";
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (corrupt.data(), corrupt.size()));
    const auto modified = file.getLastModificationTime();

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (settings.readScale(), 1.0f);
    EXPECT_EQ (contents(), corrupt);
    EXPECT_EQ (file.getLastModificationTime(), modified);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Choosing a size replaces it.
    EXPECT_TRUE (settings.writeScale (1.25f));
    EXPECT_EQ (settings.readScale(), 1.25f);
}

TEST_F (WindowSettingsFile, WritesEveryOfferedScaleAndReadsItBack)
{
    // The folder is created on the first write, parents included.
    ASSERT_FALSE (file.getParentDirectory().exists());
    for (float scale : WindowSettings::scales)
    {
        SCOPED_TRACE (scale);
        EXPECT_TRUE (settings.writeScale (scale));
        EXPECT_EQ (settings.readScale(), scale);
        // A fresh reader of the same file, as the next window opens.
        EXPECT_EQ (WindowSettings (file).readScale(), scale);
    }

    EXPECT_EQ (contents(), document ("<WINDOW scale=\"2.00\"/>"));
    // The temporary file was moved over the target: nothing else is left beside it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (WindowSettingsFile, AFailedWriteSaysSoAndChangesNothing)
{
    ASSERT_TRUE (settings.writeScale (1.5f));
    const auto before = contents();

    // Not offered: refused before the file is touched.
    for (float scale : { 0.0f, 1.3f, 3.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (scale);
        EXPECT_FALSE (settings.writeScale (scale));
        EXPECT_EQ (contents(), before);
    }

    // The tests run as root, for whom permission bits stop no write, so the writes are
    // made to fail by what stands in the way instead.

    // An empty folder where the file should be: refused, and the folder stays.
    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    EXPECT_FALSE (settings.writeScale (2.0f));
    EXPECT_TRUE (file.isDirectory());
    EXPECT_EQ (settings.readScale(), 1.0f);

    // A regular file where the folder should be: the folder cannot be created.
    const WindowSettings blocked (folder.getChildFile ("plain/window.xml"));
    ASSERT_TRUE (folder.getChildFile ("plain").replaceWithText ("x"));
    EXPECT_FALSE (blocked.writeScale (2.0f));
    EXPECT_TRUE (folder.getChildFile ("plain").existsAsFile());

    // No file named at all.
    EXPECT_FALSE (WindowSettings (juce::File()).writeScale (1.5f));
    EXPECT_EQ (WindowSettings (juce::File()).readScale(), 1.0f);
}
