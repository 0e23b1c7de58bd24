#include "settings/SettingsFile.h"
#include "../TestSupport.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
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
    const std::pair<const char*, juce::String> runs[] = {
        { "Important_Note:", SettingsText::getNoteText() },
        { "CLAP_Path", folders[1] },
        { "VST3_Path", folders[0] },
        { "AAX_Path", folders[2] },
    };

    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tollvanderwick_Settings";
    int lineLength = 0;

    for (const auto& [name, value] : runs)
    {
        if (lineLength > 60)
        {
            text << "\r\n"
                 << juce::String::repeatedString (" ", 24);
            lineLength = 0;
        }

        const auto run = juce::String (" ") + name + "=\"" + value + "\"";
        text << run;
        lineLength += run.length();
    }

    return text + "/>\r\n";
}

SettingsFile::Folders folders;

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

    EXPECT_EQ (written, golden.toString());
    EXPECT_EQ (written, expectedDefaultFile (windowsDefaults));
    EXPECT_EQ (juce::StringArray::fromLines (written).size(), 6); // five lines, each ended by CR LF
}

TEST (SettingsFile, StartUpWritesThisPlatformsDefaultFileAndKeepsTheDefaults)
{
    TemporaryFolder root;
    resetFolders (root);
    const auto file = root["Quillfen/TollvanderwickSettings.txt"];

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
    const auto value = juce::String::fromUTF8 ("C:\\Caf\xc3\xa9 & ^ ` \" < > ' end");

    juce::XmlElement element ("Tollvanderwick_Settings");
    element.setAttribute ("VST3_Path", value);
    ASSERT_TRUE (SettingsFile::write (element, file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("VST3_Path=\"C:\\Caf&#233; &amp; &#94; &#96; &quot; &lt; &gt; ' end\"")) << text;

    const auto readBack = SettingsFile::read (file);
    ASSERT_NE (readBack, nullptr);
    EXPECT_EQ (readBack->getStringAttribute ("VST3_Path"), value);
}

TEST (SettingsFile, StartUpReadsTheFoldersTheFileNames)
{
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
        file.replaceWithText (juce::String (c.content).replace ("$ROOT", root.get().getFullPathName()));

        SettingsFile::loadOrCreate (file, folders);

        const char* expected[] = { c.vst3, c.clap, c.aax };

        for (int i = 0; i < PluginFormat::count; ++i)
        {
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
    const char* contents[] = {
        "",
        "Tollvanderwick_Settings VST3_Path=/x",
        "\xff\xfe garbage \x01\x02",
        "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a></a>",
        "<Tollvanderwick_Settings VST3_Path=\"\xc3\"/>",
    };

    for (const auto* content : contents)
    {
        SCOPED_TRACE (content);
        TemporaryFolder root;
        resetFolders (root);
        const auto file = root["TollvanderwickSettings.txt"];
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

TEST (SettingsFile, StoringAFolderKeepsEveryOtherAttributeInItsPlace)
{
    TemporaryFolder root;
    const auto file = root["TollvanderwickSettings.txt"];
    file.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<Tollvanderwick_Settings Important_Note:="keep me" Vendor_Extra="42" VST3_Path="/old/vst3" AAX_Path="/old/aax"/>)");

    ASSERT_TRUE (SettingsFile::storeFolder (file, "VST3_Path", "/new/vst3", windowsDefaults));
    ASSERT_TRUE (SettingsFile::storeFolder (file, "CLAP_Path", "/new/clap", windowsDefaults));

    const auto element = SettingsFile::read (file);
    ASSERT_NE (element, nullptr);

    const juce::StringArray expectedNames { "Important_Note:", "Vendor_Extra", "VST3_Path", "AAX_Path", "CLAP_Path" };
    const juce::StringArray expectedValues { "keep me", "42", "/new/vst3", "/old/aax", "/new/clap" };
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
    expected.set (1, "D:\\Plugins\\CLAP");
    EXPECT_EQ (file.loadFileAsString(), expectedDefaultFile (expected));
}
