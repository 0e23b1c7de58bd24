#pragma once

#include "installer/core/InstallerModel.h"
#include "installer/core/PluginFormat.h"
#include "installer/core/ProductInfo.h"
#include "installer/core/ProductText.h"
#include "platform/UrlLauncher.h"
#include "resources/EmbeddedResources.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

/** Shared helpers of the unit and render tests. */
namespace TestSupport
{
/** True for the product this source tree ships with (Fernwick4 4.2.0 by
    Quillfen). Tests that pin down its own data, such as its release notes and
    its archives' exact bytes, run only for it and skip for a maker's rebuild.
*/
inline bool isDemoProduct()
{
    return juce::String (ProductInfo::productName) == "Fernwick4" && juce::String (ProductInfo::productVersion) == "4.2.0"
           && juce::String (MakerInfo::makerName) == "Quillfen";
}

/** This build's product name as the screen shows and installs it ("_" as a space). */
inline juce::String runTimeProductName() { return makeRunTimeProductName (productText (ProductInfo::productName)); }

/** The format's bundle for this build's product, below a plug-in folder ("Fernwick4.vst3"). */
inline juce::String bundlePath (int format) { return PluginFormat::getBundleName (format, runTimeProductName()); }

/** The file whose version detection reads, below a plug-in folder
        ("Fernwick4.vst3/Contents/x86_64-win/Fernwick4.vst3"; the bundle itself for CLAP).
    */
inline juce::String versionFilePath (int format)
{
    const auto inner = PluginFormat::getVersionFilePath (format, runTimeProductName());
    return inner.isEmpty() ? bundlePath (format) : bundlePath (format) + "/" + inner;
}

/** A new empty folder below the test process's private temporary folder, removed afterwards. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("case", {}, false))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator[] (const char* relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;
};

/** A fresh home and configuration folder for one test, handed to the
    installer through its setup: the default folders ("~/.vst3") and the
    settings file start out empty below them, and the process's own HOME and
    XDG_CONFIG_HOME are never changed.
*/
class FreshHome
{
public:
    FreshHome()
    {
        home = root["home"];
        config = root["config"];
        home.createDirectory();
        config.createDirectory();
    }

    juce::File settingsFile() const { return config.getChildFile (productText (ProductInfo::makerFolderName)).getChildFile ("TollvanderwickSettings.txt"); }

    /** The format's standard folder with this home in place of the user's. */
    juce::File defaultFolder (int format) const
    {
        const juce::String form (PluginFormat::get (format).defaultFolder);
        return form.startsWith ("~/") ? home.getChildFile (form.substring (2)) : (form.isEmpty() ? juce::File() : juce::File (form));
    }

    /** The installer's setup over this home: its settings file and default folders, the embedded archives. */
    InstallerModel::Setup setup() const
    {
        InstallerModel::Setup result;
        result.settingsFile = settingsFile();
        result.archives = EmbeddedResources::getFormatArchives();

        for (int i = 0; i < PluginFormat::count; ++i)
            result.defaultFolders[(size_t) i] = defaultFolder (i);

        return result;
    }

    /** A model over this home, for a screen to own. */
    std::unique_ptr<InstallerModel> model() const { return std::make_unique<InstallerModel> (setup()); }

    TemporaryFolder root;
    juce::File home, config;
};

/** Points HOME and XDG_CONFIG_HOME at the given folders for one test, and back
    afterwards: for a test that needs the machine's own folders (the install
    locks' place) fresh, or that shows they are left alone.
*/
class ScopedUserFolders
{
public:
    ScopedUserFolders (const juce::File& homeToUse, const juce::File& configToUse)
        : previousHome (std::getenv ("HOME")), previousConfig (std::getenv ("XDG_CONFIG_HOME"))
    {
        setenv ("HOME", homeToUse.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", configToUse.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedUserFolders()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", previousConfig.toRawUTF8(), 1);
    }

    ScopedUserFolders (const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator= (const ScopedUserFolders&) = delete;

private:
    juce::String previousHome, previousConfig;
};

/** Records every address the screen or a panel hands to the system instead of
    opening it, for as long as it lives; the system launcher is back afterwards,
    even when an assertion ends the test early.
*/
class CapturedUrls
{
public:
    CapturedUrls()
    {
        UrlLauncher::setHandler ([this] (const juce::URL& url)
                                 { opened.add (url.toString (true)); });
    }

    ~CapturedUrls() { UrlLauncher::setHandler (nullptr); }

    CapturedUrls (const CapturedUrls&) = delete;
    CapturedUrls& operator= (const CapturedUrls&) = delete;

    /** Each address as the system would get it, in order. */
    juce::StringArray opened;
};

/** Little-endian reads of raw file bytes, as zip archives, PE files and icons store them. */
inline uint16_t read16 (const uint8_t* p) { return (uint16_t) (p[0] | (p[1] << 8)); }
inline uint32_t read32 (const uint8_t* p) { return (uint32_t) read16 (p) | ((uint32_t) read16 (p + 2) << 16); }

/** A file of the source tree. */
inline juce::File sourceFile (const char* relativePath)
{
    return juce::File (QF_SOURCE_DIR).getChildFile (relativePath);
}

/** Release notes long enough to need the changelog's scroll bar at every window
    size, whatever this build's own are: a copy of the demo product's forty lines.
*/
inline juce::String longReleaseNotes()
{
    return sourceFile ("tests/fixtures/notes/long_release_notes.md").loadFileAsString();
}

/** Copies a PE fixture (tests/fixtures/pe) to the target, creating its folders. */
inline void placePeFixture (const char* fixtureName, const juce::File& target)
{
    target.getParentDirectory().createDirectory();
    sourceFile ("tests/fixtures/pe").getChildFile (fixtureName).copyFileTo (target);
}

/** A small zip archive in memory: entries named as given (a trailing
        backslash makes a folder entry), files deflated.
    */
inline juce::MemoryBlock makeZip (const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::ZipFile::Builder builder;

    for (const auto& [name, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true),
                          name.endsWithChar ('\\') ? 0 : 9,
                          name,
                          juce::Time (2026, 0, 1, 12, 0));

    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        builder.writeToStream (out, nullptr);
    }
    return block;
}

/** Every file and folder below the folder, as sorted relative paths with "/" (folders end in "/"). */
inline juce::StringArray listTree (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.add (entry.getFile().getRelativePathFrom (folder) + (entry.isDirectory() ? "/" : ""));

    paths.sort (false);
    return paths;
}

/** The bytes of every file below the folder, keyed by relative path: to compare two states of a tree.
    Held as std::string: JUCE copies and compares even empty MemoryBlocks through memcpy and
    memcmp with null pointers, which the sanitizer build reports.
*/
inline std::map<juce::String, std::string> snapshotTree (const juce::File& folder)
{
    std::map<juce::String, std::string> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        juce::MemoryBlock bytes;

        if (! entry.isDirectory())
            entry.getFile().loadFileAsData (bytes);

        files[entry.getFile().getRelativePathFrom (folder) + (entry.isDirectory() ? "/" : "")] =
            std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    return files;
}
} // namespace TestSupport
