// Two installers saving a folder in the shared settings file while a third reads it: the
// reader never sees half a file, and the file ends as one writer's last save left it.

#include "../TestSupport.h"
#include "ChildProcess.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

using namespace TestSupport;

TEST (SettingsWriters, TwoWritersAndAReaderNeverSeeAPartialFile)
{
    const int savesPerWriter = 200;
    FreshHome home;
    const auto file = home.settingsFile();
    ASSERT_TRUE (SettingsFile::write (*SettingsText::createDefault (SettingsFile::getDefaultFolderPaths()), file));
    const auto stopFile = home.root["stop"];

    ChildProcess reader ({ "read-settings", file.getFullPathName(), stopFile.getFullPathName() });
    // Folders of very different lengths, so that a read cut at the length of the other
    // writer's file loses whole attributes instead of a line break.
    const juce::String prefixes[] = { home.root["b"].getFullPathName(),
                                      home.root.get().getChildFile (juce::String::repeatedString ("long folder ", 12)).getFullPathName() };
    std::vector<std::unique_ptr<ChildProcess>> writers;

    for (const auto& prefix : prefixes)
        writers.push_back (std::make_unique<ChildProcess> (juce::StringArray { "save-folder", file.getFullPathName(), prefix, juce::String (savesPerWriter) }));

    for (auto& writer : writers)
    {
        writer->wait();
        EXPECT_TRUE (writer->exitedWith (0));
        EXPECT_EQ (writer->getOutput(), "saved " + juce::String (savesPerWriter) + "\n");
    }

    stopFile.create();
    reader.wait();
    EXPECT_TRUE (reader.exitedWith (0)) << reader.getOutput();
    std::cout << 2 * savesPerWriter << " saves raced against " << reader.getOutput();

    // Whichever writer renamed last left its last save, byte for byte.
    juce::StringArray expected;

    for (const auto& prefix : prefixes)
    {
        auto element = SettingsText::createDefault (SettingsFile::getDefaultFolderPaths());
        element->setAttribute ("VST3_Path", juce::File (prefix + "/" + juce::String (savesPerWriter - 1)).getFullPathName());
        expected.add (element->toString());
    }

    EXPECT_TRUE (expected.contains (file.loadFileAsString())) << file.loadFileAsString();
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1)
        << "a temporary file was left";
}
