// Settings files that are damaged, hostile or merely odd: the screen still starts and paints,
// takes the defaults whenever the file cannot be used, and never writes over the file.

#include "../TestSupport.h"
#include "installer/MainComponent.h"
#include "platform/DefaultFolders.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace
{
// The size leaves out the terminating zero, so joined pieces have no zero byte between them.
juce::MemoryBlock textBlock (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock block;

    for (const auto& part : parts)
        block.append (part.getData(), part.getSize());

    return block;
}

// Each value is an int from 0 to 255 of which only the first byte in memory is appended. That is
// the low byte on a little-endian machine: 0xc3 is stored as c3 00 00 00 and gives c3.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto value : values)
        block.append (&value, 1);

    return block;
}

// The path goes into the attribute unescaped, so a caller must pass text that is already valid
// there. This also lets a case put character references such as &#9; in the value.
juce::String settingsWith (const juce::String& vst3Path)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tollvanderwick_Settings VST3_Path=\"" + vst3Path
           + "\" CLAP_Path=\"/clap\" AAX_Path=\"/aax\"/>\r\n";
}
} // namespace

TEST (BadSettingsFiles, TheScreenStartsUsesTheDefaultsWhereTheFileIsUnusableAndNeverWritesIt)
{
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    juce::Random random (8);
    juce::MemoryBlock garbage;

    // Codes run from 1 to 255, so no zero byte occurs. From 128 up the UTF-8 form has two bytes
    // and only the first is kept: 0xe9 is c3 a9 and leaves a lone c3, which makes the text invalid
    // UTF-8.
    for (int i = 0; i < 4096; ++i)
        garbage.append (juce::String::charToString ((juce::juce_wchar) (random.nextInt (255) + 1)).toRawUTF8(), 1);

    // The folders are below this test's temporary folder, written as the file holds them.
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    const auto controlPath = base + "/tab&#9;one&#1;escape" + juce::String::charToString (0x1f) + "raw";
    const auto longPath = base + "/" + juce::String::repeatedString ("a", 10000);

    struct Case
    {
        const char* name;
        juce::MemoryBlock content;
        juce::String vst3Folder; // empty: the defaults stay in force
    };

    // In "<a>/>" the "/>" is plain text, so 100000 elements stay open although a count of closing
    // marks would balance. 0xc3 needs a continuation byte and 0x28 is none; 0xe2 0x82 lacks its
    // third byte. The expected control characters are split into separate literals because "\x01"
    // followed by "e" would be read as one longer hex escape.
    const Case cases[] = {
        { "empty", {}, {} },
        { "binary garbage", garbage, {} },
        { "50 MB", joined ({ textBlock (settingsWith ("/big")), textBlock (juce::String::repeatedString (" ", 50 * 1024 * 1024)) }), {} },
        { "nested 100000 deep", textBlock (juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000)), {} },
        { "nested through closing marks in text", textBlock (juce::String::repeatedString ("<a>/>", 100000)), {} },
        { "invalid UTF-8 in a value", joined ({ textBlock ("<Tollvanderwick_Settings VST3_Path=\"/caf"), bytes ({ 0xc3, 0x28 }), textBlock ("\"/>") }), {} },
        { "UTF-8 cut short at the end", joined ({ textBlock (settingsWith ("/x")), bytes ({ 0xe2, 0x82 }) }), {} },
        { "character reference cut short at the end", textBlock ("<Tollvanderwick_Settings VST3_Path=\"/x\">&#x"), {} },
        { "instruction then text in the element", textBlock ("<Tollvanderwick_Settings VST3_Path=\"/x\"><?pi?>text</Tollvanderwick_Settings>"), {} },
        { "entity that names itself", textBlock ("<!DOCTYPE a [<!ENTITY x \"&&x;\">]><Tollvanderwick_Settings VST3_Path=\"&x;\"/>"), {} },
        { "control characters in a value", textBlock (settingsWith (controlPath)), base + "/tab\tone\x01"
                                                                                          "escape\x1f"
                                                                                          "raw" },
        { "a byte order mark", joined ({ bytes ({ 0xef, 0xbb, 0xbf }), textBlock (settingsWith ("/bom")) }), "/bom" },
        { "a 10000-character value", textBlock (settingsWith (longPath)), longPath },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FreshHome home;
        const auto file = home.settingsFile();
        file.getParentDirectory().createDirectory();
        // JUCE's replaceWithData deletes the file when given no bytes, so the empty case needs the
        // create() below to have a file at all. For the other cases create() leaves the existing
        // content alone.
        ASSERT_TRUE (file.replaceWithData (c.content.getData(), c.content.getSize()) || c.content.isEmpty());
        file.create();

        {
            // The inner scope destroys the screen before the file is compared, so a write made on
            // closing would be noticed too.
            MainComponent screen (home.model());
            juce::Image image (juce::Image::ARGB, 600, 600, true);
            juce::Graphics g (image);
            screen.paintEntireComponent (g, true);

            if (c.vst3Folder.isEmpty())
            {
                // All formats are checked because some refused texts, such as the 50 MB one, still
                // hold readable paths like "/clap", and none of them may be taken.
                for (int i = 0; i < PluginFormat::count; ++i)
                    EXPECT_EQ (screen.getModel().getFolder (i), home.defaultFolder (i)) << PluginFormat::get (i).formatName;
            }
            else
            {
                EXPECT_EQ (screen.getModel().getFolder (PluginFormat::VST3).getFullPathName(), c.vst3Folder);
                EXPECT_EQ (screen.getModel().getFolder (PluginFormat::CLAP).getFullPathName(), "/clap");
            }

            // The settings panel reads the same file and must not write it either.
            screen.buttonClicked (screen.findButton ("SETTINGS"));
            // A null panel ends the whole test here, so the remaining cases do not run.
            ASSERT_NE (screen.getSettingsPanel(), nullptr);
            screen.paintEntireComponent (g, true);
        }

        // Compared as std::string: JUCE compares empty MemoryBlocks through null pointers.
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_TRUE (std::string ((const char*) after.getData(), after.getSize())
                     == std::string ((const char*) c.content.getData(), c.content.getSize()))
            << "the file was written";
    }
}
