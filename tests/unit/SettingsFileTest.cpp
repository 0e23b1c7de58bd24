/*
 * Runs the settings code against real files in a temporary folder and compares the bytes on disk,
 * the folders read and the tree left behind. Start-up tests fill the shared folders array with
 * defaults through resetFolders, call loadOrCreate, and then look at what it changed in the array
 * and on disk. Store tests call storeFolder, which takes its defaults as strings and leaves that
 * array out. Expected default files are rebuilt by expectedDefaultFile, which is itself held
 * against a golden file. The last test starts this executable again under strace, so it depends on
 * another test's name and number of stores.
 */
#include "settings/SettingsFile.h"
#include "../TestSupport.h"
#include "platform/FileKind.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace
{
// The order is that of the folders array: 0 is VST3, 1 is CLAP, 2 is AAX. The file lists CLAP
// before VST3, so an index here is not a position in the file.
const juce::StringArray windowsDefaults { "C:\\Program Files\\Common Files\\VST3",
                                          "C:\\Program Files\\Common Files\\CLAP",
                                          "C:\\Program Files\\Common Files\\Avid\\Audio\\Plug-Ins" };

juce::String writeToText (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    element.writeTo (out, {});
    return out.toString();
}

// The file format as people see it: after the tag name the attribute runs
// (" name=\"value\"") follow each other, and once a line's runs exceed 60
// characters the next run starts a new line indented by 24 spaces.
juce::String expectedDefaultFile (const juce::StringArray& folders)
{
    // The runs stand in the order of the file, which is why index 1 comes before index 0.
    const std::pair<const char*, juce::String> runs[] = {
        { "Important_Note:", SettingsText::getNoteText() },
        { "CLAP_Path", folders[1] },
        { "VST3_Path", folders[0] },
        { "AAX_Path", folders[2] },
    };

    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tollvanderwick_Settings";
    // Counts the attribute runs alone: neither the tag name nor the indent of 24 is included.
    // Starting at 0 keeps the first run on the tag's line.
    int lineLength = 0;

    for (const auto& [name, value] : runs)
    {
        // The length is tested before the run is added, so a line may end up longer than 60. With
        // windowsDefaults the CLAP run has 47 characters, the VST3 run joins it to make 94, and
        // the AAX run then starts a new line.
        if (lineLength > 60)
        {
            text << "\r\n"
                 << juce::String::repeatedString (" ", 24);
            lineLength = 0;
        }

        // The value goes in unescaped, so this form matches a written file only for values without
        // characters that the writer escapes.
        const auto run = juce::String (" ") + name + "=\"" + value + "\"";
        text << run;
        lineLength += run.length();
    }

    return text + "/>\r\n";
}

// Shared by the start-up tests and changed by loadOrCreate. It keeps the values of the previous
// case, so resetFolders has to run before each load.
SettingsFile::Folders folders;

// Sets paths without creating the folders, which lets a test see whether loadOrCreate made them.
void resetFolders (const TemporaryFolder& root)
{
    folders[0] = root["default/VST3"];
    folders[1] = root["default/CLAP"];
    folders[2] = root["default/AAX"];
}
} // namespace

TEST (SettingsFile, TheWindowsDefaultFileMatchesTheGoldenFileByteForByte)
{
    juce::MemoryBlock golden;
    ASSERT_TRUE (sourceFile ("tests/unit/golden/settings_windows.txt").loadFileAsData (golden));

    const auto written = writeToText (*SettingsText::createDefault (windowsDefaults));

    // The golden file is the demo product's; the note names the maker.
    EXPECT_EQ (written, golden.toString().replace ("all Quillfen installers", juce::String ("all ") + productText (MakerInfo::makerName) + " installers"));
    // Agreement here, next to the golden file, is what allows the later tests to rely on
    // expectedDefaultFile for other folders.
    EXPECT_EQ (written, expectedDefaultFile (windowsDefaults));
    EXPECT_EQ (juce::StringArray::fromLines (written).size(), 6); // five lines, each ended by CR LF
}

TEST (SettingsFile, StartUpWritesThisPlatformsDefaultFileAndKeepsTheDefaults)
{
    TemporaryFolder root;
    resetFolders (root);
    const auto file = root["Quillfen/TollvanderwickSettings.txt"];

    // There is no file yet, so the paths held by folders on entry are the defaults that get
    // written.
    SettingsFile::loadOrCreate (file, folders);

    ASSERT_TRUE (file.existsAsFile()); // the maker's folder was created for it
    EXPECT_EQ (file.loadFileAsString(), expectedDefaultFile (SettingsFile::getFolderPaths (folders)));
    EXPECT_EQ (folders[0], root["default/VST3"]);
    EXPECT_FALSE (folders[0].exists()); // no folder is created for the defaults
}

TEST (SettingsFile, ValuesAreEscapedAndReadBack)
{
    TemporaryFolder root;
    const auto file = root["settings.txt"];
    // fromUTF8 is needed because the literal holds a two-byte character. The value mixes
    // characters that are escaped in the file with an apostrophe, which may stand as it is between
    // double quotes.
    const auto value = juce::String::fromUTF8 ("C:\\Caf\xc3\xa9 & ^ ` \" < > ' end");

    juce::XmlElement element ("Tollvanderwick_Settings");
    element.setAttribute ("VST3_Path", value);
    ASSERT_TRUE (SettingsFile::write (element, file));

    const auto text = file.loadFileAsString();
    // Checks the raw text, as reading back alone would not show how a character was stored. The
    // accented letter is U+00E9, decimal 233, so it appears as a numeric reference.
    EXPECT_TRUE (text.contains ("VST3_Path=\"C:\\Caf&#233; &amp; &#94; &#96; &quot; &lt; &gt; ' end\"")) << text;

    const auto readBack = SettingsFile::read (file);
    ASSERT_NE (readBack, nullptr);
    EXPECT_EQ (readBack->getStringAttribute ("VST3_Path"), value);
}

TEST (SettingsFile, StartUpReadsTheFoldersTheFileNames)
{
    // The last three fields are names below the test's folder, not full paths, because that folder
    // is known only at run time.
    struct Case
    {
        const char* name;
        const char* content; // $ROOT stands for the test's folder
        const char* vst3;
        const char* clap;
        const char* aax; // "" for an empty path
    };

    const Case cases[] = {
        { "all three keys", R"(<Tollvanderwick_Settings VST3_Path="$ROOT/v" CLAP_Path="$ROOT/c" AAX_Path="$ROOT/a"/>)", "v", "c", "a" },
        { "no AAX key gives an empty path, not the default", R"(<Tollvanderwick_Settings VST3_Path="$ROOT/v" CLAP_Path="$ROOT/c"/>)", "v", "c", "" },
        { "trailing separators and doubled slashes are normalised", R"(<Tollvanderwick_Settings VST3_Path="$ROOT/v/" CLAP_Path="$ROOT//c" AAX_Path="$ROOT/a"/>)", "v", "c", "a" },
        { "another root tag is still read", R"(<?xml version="1.0"?><!-- note --><Other AAX_Path="$ROOT/a" VST3_Path="$ROOT/v" CLAP_Path="$ROOT/c"><child/></Other>)", "v", "c", "a" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder root;
        resetFolders (root);
        const auto file = root["TollvanderwickSettings.txt"];
        // The placeholder becomes the full path of this case's folder, which makes the values
        // absolute; a relative one would count as missing.
        file.replaceWithText (juce::String (c.content).replace ("$ROOT", root.get().getFullPathName()));

        SettingsFile::loadOrCreate (file, folders);

        // Has to follow the index order of folders, since the loop uses one index for both.
        const char* expected[] = { c.vst3, c.clap, c.aax };

        for (int i = 0; i < PluginFormat::count; ++i)
        {
            // The empty name is handled apart because it stands for an empty path, not for the
            // test's root. As resetFolders had put a default there, an empty path shows that the
            // load cleared it.
            if (*expected[i] == 0)
            {
                EXPECT_TRUE (folders[(size_t) i].getFullPathName().isEmpty());
            }
            else
            {
                EXPECT_EQ (folders[(size_t) i].getFullPathName(), root[expected[i]].getFullPathName());
                EXPECT_TRUE (folders[(size_t) i].isDirectory()); // a folder the file names is created at start-up
            }
        }
    }
}

TEST (SettingsFile, AFileThatCannotBeUsedIsNeverOverwrittenAndTheDefaultsStay)
{
    // Kept in a variable of its own because contents stores a pointer into it, which must stay
    // valid until the loop ends.
    const auto tooDeep = juce::String::repeatedString ("<a>", SettingsCheck::maximumNestingDepth + 1)
                         + juce::String::repeatedString ("</a>", SettingsCheck::maximumNestingDepth + 1);
    const char* contents[] = {
        "",
        "Tollvanderwick_Settings VST3_Path=/x",
        "\xff\xfe garbage \x01\x02",
        tooDeep.toRawUTF8(),
        "<Tollvanderwick_Settings VST3_Path=\"\xc3\"/>",
        // The default file cut at a line end: the parser alone would read the first key.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tollvanderwick_Settings CLAP_Path=\"/home/u/.clap\"",
    };

    for (const auto* content : contents)
    {
        SCOPED_TRACE (content);
        TemporaryFolder root;
        resetFolders (root);
        const auto file = root["TollvanderwickSettings.txt"];
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before loadOrCreate opens it. strlen gives the full length because none of the
        // contents holds a NUL.
        juce::FileOutputStream (file).write (content, strlen (content)); // replaceWithData deletes for no bytes

        SettingsFile::loadOrCreate (file, folders);

        EXPECT_EQ (folders[0], root["default/VST3"]);
        EXPECT_EQ (folders[2], root["default/AAX"]);

        // As std::string: JUCE compares empty MemoryBlocks through null pointers, which UBSan reports.
        const auto bytesNow = [&file]
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
        };

        EXPECT_EQ (bytesNow(), std::string (content));
        EXPECT_FALSE (SettingsFile::storeFolder (file, "VST3_Path", "/elsewhere", windowsDefaults));
        EXPECT_EQ (bytesNow(), std::string (content));
    }
}

TEST (SettingsFile, AFolderThatIsNotAbsoluteCountsAsMissingAndNothingIsCreatedForIt)
{
    // The Windows path is in the list because without a leading slash it is not absolute on this
    // platform. A leading tilde is not expanded to the home folder either.
    const char* values[] = { "plugins/vst3", "./vst3", "~/vst3", "C:\\Program Files\\Common Files\\VST3", "" };

    for (const auto* value : values)
    {
        SCOPED_TRACE (value);
        TemporaryFolder root;
        resetFolders (root);
        // An empty folder as the working directory acts as a detector: a relative value resolved
        // against it by mistake would leave something for listTree to find.
        const auto cwd = root["cwd"];
        cwd.createDirectory();
        const auto previous = juce::File::getCurrentWorkingDirectory();
        cwd.setAsCurrentWorkingDirectory();

        const auto file = root["TollvanderwickSettings.txt"];
        // The CLAP value is absolute, so the case also shows that one unusable key does not
        // discard the others.
        file.replaceWithText ("<Tollvanderwick_Settings VST3_Path=\"" + juce::String (value) + "\" CLAP_Path=\"" + root["c"].getFullPathName() + "\"/>");

        SettingsFile::loadOrCreate (file, folders);
        // Restored before the checks, so that the process does not stay in a folder belonging to
        // this case.
        previous.setAsCurrentWorkingDirectory();

        // An empty value is the one way to name no folder; any other that is not absolute gives the default.
        if (*value == 0)
            EXPECT_TRUE (folders[0].getFullPathName().isEmpty());
        else
            EXPECT_EQ (folders[0], root["default/VST3"]);

        EXPECT_EQ (folders[1], root["c"]);
        EXPECT_TRUE (listTree (cwd).isEmpty()) << listTree (cwd).joinIntoString (" ");
    }
}

TEST (SettingsFile, AFileThatCannotBeLookedAtIsNeverReplaced)
{
    TemporaryFolder root;
    resetFolders (root);
    // A link to itself: the look fails with a loop, not with "no such file".
    const auto file = root["TollvanderwickSettings.txt"];
    ASSERT_EQ (symlink (file.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);

    SettingsFile::loadOrCreate (file, folders);
    EXPECT_FALSE (SettingsFile::storeFolder (file, "VST3_Path", "/elsewhere", windowsDefaults));

    EXPECT_EQ (folders[0], root["default/VST3"]);
    EXPECT_TRUE (file.isSymbolicLink());
    // The link must still point to itself: neither call may replace it with a regular file or a
    // new link.
    EXPECT_EQ (file.getLinkedTarget(), file);
}

TEST (SettingsFile, StoringAFolderKeepsEveryOtherAttributeInItsPlace)
{
    TemporaryFolder root;
    const auto file = root["TollvanderwickSettings.txt"];
    file.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Tollvanderwick_Settings Important_Note:="keep me" Vendor_Extra="42" VST3_Path="/old/vst3" AAX_Path="/old/aax"/>)");

    // The first store changes a key the file has, the second adds one it lacks.
    ASSERT_TRUE (SettingsFile::storeFolder (file, "VST3_Path", "/new/vst3", windowsDefaults));
    ASSERT_TRUE (SettingsFile::storeFolder (file, "CLAP_Path", "/new/clap", windowsDefaults));

    const auto element = SettingsFile::read (file);
    ASSERT_NE (element, nullptr);

    // VST3_Path keeps its third place with the new value, while CLAP_Path, absent before, goes to
    // the end and not to its place in the default form.
    const juce::StringArray expectedNames { "Important_Note:", "Vendor_Extra", "VST3_Path", "AAX_Path", "CLAP_Path" };
    const juce::StringArray expectedValues { "keep me", "42", "/new/vst3", "/old/aax", "/new/clap" };
    // Stops the test on a wrong count, since the loop below compares by index and would miss an
    // extra attribute.
    ASSERT_EQ (element->getNumAttributes(), expectedNames.size());

    for (int i = 0; i < expectedNames.size(); ++i)
    {
        EXPECT_EQ (element->getAttributeName (i), expectedNames[i]);
        EXPECT_EQ (element->getAttributeValue (i), expectedValues[i]);
    }
}

TEST (SettingsFile, StoringWithoutAFileWritesTheDefaultFormWithTheChosenFolder)
{
    TemporaryFolder root;
    const auto file = root["Quillfen/TollvanderwickSettings.txt"]; // the maker's folder does not exist yet

    ASSERT_TRUE (SettingsFile::storeFolder (file, "CLAP_Path", "D:\\Plugins\\CLAP", windowsDefaults));

    auto expected = windowsDefaults;
    // Index 1 is CLAP; the other two entries remain the defaults passed to storeFolder.
    expected.set (1, "D:\\Plugins\\CLAP");
    EXPECT_EQ (file.loadFileAsString(), expectedDefaultFile (expected));
}

TEST (SettingsFile, ANamedPipeInThePlaceOfTheFileIsNeitherReadNorReplaced)
{
    TemporaryFolder root;
    resetFolders (root);
    const auto pipe = root["TollvanderwickSettings.txt"];
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Opening the pipe to read would wait for a writer for ever: each call must return at once.
    EXPECT_EQ (SettingsFile::read (pipe), nullptr);
    SettingsFile::loadOrCreate (pipe, folders);
    EXPECT_EQ (folders[0], root["default/VST3"]);
    EXPECT_FALSE (SettingsFile::storeFolder (pipe, "VST3_Path", "/elsewhere", windowsDefaults));

    // Asks for the type of what is there now: a store that renamed a new file over the pipe would
    // leave a regular file.
    struct stat info;
    ASSERT_EQ (stat (pipe.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

TEST (FileKind, OnlyARegularFileCountsAsOne)
{
    TemporaryFolder root;
    const auto file = root["file.txt"], link = root["link.txt"], pipe = root["pipe"];
    ASSERT_TRUE (file.replaceWithText ("x"));
    ASSERT_TRUE (file.createSymbolicLink (link, false));
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    EXPECT_TRUE (isRegularFile (file));
    // A link is judged by its target, so a settings file reached through a link still counts.
    EXPECT_TRUE (isRegularFile (link));
    EXPECT_FALSE (isRegularFile (pipe));
    EXPECT_FALSE (isRegularFile (root.get()));
    EXPECT_FALSE (isRegularFile (root["missing"]));
    EXPECT_FALSE (isRegularFile (juce::File()));
}

// The strace test below runs this test by its name and expects one rename for each of its two
// stores, so a new name or another store here has to be carried over there.
TEST (SettingsFile, AStoreReplacesTheFileWholeAndLeavesNoTemporaryFileBehind)
{
    TemporaryFolder root;
    const auto file = root["Quillfen/TollvanderwickSettings.txt"];

    ASSERT_TRUE (SettingsFile::storeFolder (file, "VST3_Path", "D:\\VST3", windowsDefaults));
    // This store has to read back what the first one wrote; built from the defaults again, the
    // file would lose the VST3 folder.
    ASSERT_TRUE (SettingsFile::storeFolder (file, "AAX_Path", "D:\\AAX", windowsDefaults));

    auto expected = windowsDefaults;
    expected.set (0, "D:\\VST3");
    expected.set (2, "D:\\AAX");
    EXPECT_EQ (file.loadFileAsString(), expectedDefaultFile (expected));
    EXPECT_EQ (listTree (root["Quillfen"]), juce::StringArray { "TollvanderwickSettings.txt" });
}

// The store above, run again under strace: at the level of system calls the temporary file
// is synced before it is renamed over the settings file, and the folder after the rename.
TEST (SettingsFile, AStoreSyncsTheNewFileBeforeTheRenameAndTheFolderAfterIt)
{
    if (! juce::File ("/usr/bin/strace").existsAsFile())
        GTEST_SKIP() << "strace is not installed";

    TemporaryFolder root;
    const auto log = root["strace.log"];
    juce::ChildProcess child;
    // -y prints the path behind each descriptor, which the searches below match between angle
    // brackets, and -f follows child processes and threads. The program traced is this same
    // executable, limited to one test by the filter.
    ASSERT_TRUE (child.start (juce::StringArray { "/usr/bin/strace", "-f", "-qq", "-y", "-o", log.getFullPathName(), "-e", "trace=openat,write,fsync,fdatasync,rename,renameat,renameat2",
                                                  // LeakSanitizer cannot run under ptrace; the sanitizer build's child goes without it.
                                                  "-E",
                                                  "ASAN_OPTIONS=detect_leaks=0",
                                                  juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                  "--gtest_filter=SettingsFile.AStoreReplacesTheFileWholeAndLeavesNoTemporaryFileBehind" }));
    // Reading to the end waits for the child, so the exit code and the log are complete
    // afterwards. strace passes on the exit code of the traced program, so a failure in the inner
    // test shows up here.
    const auto output = child.readAllProcessOutput();
    ASSERT_EQ (child.getExitCode(), 0u) << output;

    const auto lines = juce::StringArray::fromLines (log.loadFileAsString());
    int renames = 0;

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];

        // Keeps successful renames that name the settings file. The quote after .txt ends the
        // path, so a temporary name, which has more characters before its extension, does not
        // match by itself.
        if (! line.contains ("rename") || ! line.contains ("/TollvanderwickSettings.txt\"") || ! line.contains ("= 0"))
            continue;

        ++renames;
        SCOPED_TRACE (line.toStdString());
        // The first quoted string of the line is the path renamed from; the settings file is the
        // second.
        const auto source = line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        const auto folder = source.upToLastOccurrenceOf ("/", false, false);
        ASSERT_TRUE (source.contains ("TollvanderwickSettings_temp")) << source;

        // Positions in the log stand for the order in time, and -1 means not found. With no sync
        // at all, fileSync stays at -1 and cannot exceed lastWrite, so the check fails.
        int lastWrite = -1, fileSync = -1, folderSync = -1;

        for (int j = 0; j < lines.size(); ++j)
        {
            if (lines[j].contains ("write(") && lines[j].contains ("<" + source + ">"))
                lastWrite = j;

            // The closing parenthesis after the path marks a call with the descriptor as its sole
            // argument. A call to fdatasync is in the log but does not contain this text, so it
            // does not count. The last match before the rename is kept.
            if (lines[j].contains ("fsync(") && lines[j].contains ("<" + source + ">)") && j < i)
                fileSync = j;

            // The brackets enclose the whole path, so a sync of a file inside the folder does not
            // match. The first match after the rename is kept.
            if (lines[j].contains ("fsync(") && lines[j].contains ("<" + folder + ">)") && j > i && folderSync < 0)
                folderSync = j;
        }

        EXPECT_GE (lastWrite, 0) << "the temporary file was never written";
        EXPECT_GT (fileSync, lastWrite) << "the temporary file is not synced after its last write";
        EXPECT_LT (fileSync, i) << "the temporary file is not synced before the rename";
        EXPECT_GT (folderSync, i) << "the folder is not synced after the rename";
    }

    // One rename for each store. Without this count, a log with no matching line would skip every
    // check in the loop and pass.
    EXPECT_EQ (renames, 2) << log.loadFileAsString();
}
