// The processes the reliability tests start: each mode is one thing an installer process
// does, run on its own so that a test can limit its writes, kill it or race it with others.
//
//   screen-install [file size limit]  print "pid " and its process id, start the screen as
//                                     the app does (settings file, recovery, initial
//                                     selection), print "ready", click
//                                     INSTALL, print "result " and the failure text or SUCCESS
//   save-folder <file> <prefix> <n>   the settings panel's save of folders prefix/0 .. prefix/n-1
//                                     in the VST3 row, one after another
//   read-settings <file> <stop file>  read the settings file in a loop until the stop file
//                                     exists, as bytes and through the program's reading;
//                                     print "reads N bad M", exit 1 when M > 0
//
// The parent sets HOME, XDG_CONFIG_HOME and TMPDIR to its own temporary folders.

#include "installer/MainComponent.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsFile.h"
#include "settings/panel_settings.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
int screenInstall (int argc, char** argv)
{
    if (argc > 2)
    {
        // A full disk or a quota: writes past the limit fail with EFBIG instead of a signal.
        const auto limit = (rlim_t) std::atoll (argv[2]);
        const rlimit fileSize { limit, limit };
        std::signal (SIGXFSZ, SIG_IGN);

        if (setrlimit (RLIMIT_FSIZE, &fileSize) != 0)
            return 2;
    }

    // A launcher (strace) may stand between the test and this process.
    std::printf ("pid %d\n", (int) getpid());
    MainComponent screen (std::make_unique<InstallerModel> (InstallerModel::getMachineSetup()));
    std::printf ("ready\n");
    std::fflush (stdout);

    auto* install = screen.findButton ("INSTALL");

    if (install == nullptr)
        return 2;

    screen.buttonClicked (install);
    // INSTALL runs the pass on its own thread; the result is there once it ends.
    screen.waitForPass();

    const auto failure = screen.getModel().getPassResult().describeFailure();
    std::printf ("result %s\n", failure.isEmpty() ? "SUCCESS" : failure.toRawUTF8());
    return screen.isInstallDone() ? 0 : 2;
}

int saveFolder (char** argv)
{
    const juce::File file (juce::String::fromUTF8 (argv[2]));
    const juce::String prefix (juce::String::fromUTF8 (argv[3]));
    const int count = juce::String (argv[4]).getIntValue();

    panel_settings panel (file, SettingsFile::getDefaultFolders(), {});

    for (int n = 0; n < count; ++n)
    {
        const juce::File folder (prefix + "/" + juce::String (n));
        folder.createDirectory(); // only a folder that exists is stored
        panel.saveFolderSetting (0, folder);
    }

    std::printf ("saved %d\n", count);
    return 0;
}

// Only the VST3 row is ever saved: every other attribute keeps the value it was first read with.
bool hasAllAttributes (const juce::XmlElement& element, juce::StringPairArray& fixedValues)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);

        if (name == "VST3_Path")
            continue;

        if (! fixedValues.containsKey (name))
            fixedValues.set (name, element.getAttributeValue (i));
        else if (fixedValues[name] != element.getAttributeValue (i))
            return false;
    }

    return element.getNumAttributes() == 4 && element.hasAttribute ("VST3_Path");
}

// The bytes of the file as opened, to its end, whatever the path names meanwhile.
juce::MemoryBlock readOpenedFile (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    return { text.data(), text.size() };
}

// A whole file is exactly what the writer makes of its own element; a partial or
// mixed one is not, or does not parse at all.
bool isWholeFile (const juce::MemoryBlock& bytes, juce::StringPairArray& fixedValues)
{
    const auto element = SettingsCheck::isAcceptableText (bytes) ? juce::parseXML (bytes.toString()) : nullptr;

    if (element == nullptr)
        return false;

    juce::MemoryOutputStream rendered;
    element->writeTo (rendered, {});
    return rendered.getMemoryBlock() == bytes && hasAllAttributes (*element, fixedValues);
}

int readSettings (char** argv)
{
    const juce::File file (juce::String::fromUTF8 (argv[2]));
    const juce::File stopFile (juce::String::fromUTF8 (argv[3]));
    juce::StringPairArray fixedValues;
    int reads = 0, bad = 0;

    const auto report = [&] (const char* what, const juce::String& text)
    {
        if (bad++ == 0)
            std::fprintf (stderr, "first bad read, %s:\n%s\n", what, text.toRawUTF8());
    };

    while (! stopFile.exists())
    {
        // What the file system hands out, and what the program's own reading makes of it.
        const auto bytes = readOpenedFile (file);

        if (! isWholeFile (bytes, fixedValues))
            report ("the bytes", bytes.toString());

        const auto element = SettingsFile::read (file);

        if (element == nullptr || ! hasAllAttributes (*element, fixedValues))
            report ("SettingsFile::read", element == nullptr ? juce::String ("nothing") : element->toString());

        reads += 2;
    }

    std::printf ("reads %d bad %d\n", reads, bad);
    return bad == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String mode (argc > 1 ? argv[1] : "");
    juce::ScopedJuceInitialiser_GUI juce;

    if (mode == "screen-install")
        return screenInstall (argc, argv);

    if (mode == "save-folder" && argc == 5)
        return saveFolder (argv);

    if (mode == "read-settings" && argc == 4)
        return readSettings (argv);

    std::fprintf (stderr, "usage: see the head of ReliabilityChild.cpp\n");
    return 2;
}
