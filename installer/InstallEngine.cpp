#include "installer/InstallEngine.h"

#include "installer/ZipCatalog.h"

#include <zlib.h>

namespace InstallEngine
{
static juce::File siblingWithSuffix (const juce::File& bundle, const char* suffix)
{
    return bundle.getSiblingFile ("." + bundle.getFileName() + suffix);
}

juce::File getStagingPath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".partial"); }
juce::File getAsidePath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".previous"); }
juce::File getRemovalPath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".removing"); }

static bool removePath (const juce::File& path)
{
    return ! path.exists() || path.deleteRecursively();
}

// Writes one entry's bytes to the target and checks them against the sizes
// and CRC-32 of the archive's directory, which JUCE's reader never checks.
static bool extractEntry (juce::ZipFile& zip, int index, const ZipCatalog::Entry& entry, const juce::File& target)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr || ! target.getParentDirectory().createDirectory())
        return false;

    juce::FileOutputStream out (target, 0);

    if (! out.openedOk())
        return false;

    constexpr int chunkSize = 1 << 18;
    juce::HeapBlock<char> buffer (chunkSize);
    juce::int64 written = 0;
    uLong crc = crc32 (0L, nullptr, 0);

    for (;;)
    {
        const auto numRead = in->read (buffer, chunkSize);

        if (numRead <= 0)
            break;

        crc = crc32 (crc, reinterpret_cast<const Bytef*> (buffer.get()), (uInt) numRead);

        if (! out.write (buffer, (size_t) numRead))
            return false;

        written += numRead;

        if (written > entry.uncompressedSize)
            return false;
    }

    out.flush();

    return out.getStatus().wasOk()
           && written == entry.uncompressedSize
           && (juce::uint32) crc == entry.crc32;
}

static bool extractToStaging (const void* archiveData, size_t archiveSize, const juce::File& staging)
{
    const ZipCatalog catalog (archiveData, archiveSize);

    if (! catalog.isValid() || catalog.getEntries().empty())
        return false;

    // One heap copy of the archive at a time, released when this returns.
    juce::MemoryBlock copy (archiveData, archiveSize);
    juce::ZipFile zip (new juce::MemoryInputStream (copy, false), true);

    const auto& entries = catalog.getEntries();

    if (zip.getNumEntries() != (int) entries.size())
        return false;

    juce::String root;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto* zipEntry = zip.getEntry ((int) i);
        auto levels = ZipCatalog::splitEntryPath (entry.name);

        if (zipEntry == nullptr || zipEntry->filename != entry.name || levels.isEmpty())
            return false;

        // Every entry lies below the one root, the bundle, which becomes the staging path.
        if (root.isEmpty())
            root = levels[0];
        else if (levels[0] != root)
            return false;

        levels.remove (0);
        const auto target = levels.isEmpty() ? staging : staging.getChildFile (levels.joinIntoString ("/"));

        if (entry.isDirectory)
        {
            if (! target.createDirectory())
                return false;
        }
        else if (! extractEntry (zip, (int) i, entry, target))
        {
            return false;
        }
    }

    return true;
}

bool installBundle (const void* archiveData, size_t archiveSize, const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return false;

    const auto staging = getStagingPath (bundle);
    const auto aside = getAsidePath (bundle);

    if (! bundle.getParentDirectory().createDirectory() || ! removePath (staging))
        return false;

    if (! extractToStaging (archiveData, archiveSize, staging))
    {
        staging.deleteRecursively();
        return false;
    }

    const bool hadBundle = bundle.exists();

    if (hadBundle && (! removePath (aside) || ! bundle.moveFileTo (aside)))
    {
        staging.deleteRecursively();
        return false;
    }

    if (! staging.moveFileTo (bundle))
    {
        if (hadBundle)
            aside.moveFileTo (bundle);

        staging.deleteRecursively();
        return false;
    }

    // The new bundle is in place; an aside copy that will not go is cleared at the next start.
    if (hadBundle)
        aside.deleteRecursively();

    return true;
}

bool uninstallBundle (const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty() || ! bundle.exists())
        return true;

    const auto removal = getRemovalPath (bundle);

    if (! removePath (removal) || ! bundle.moveFileTo (removal))
        return false;

    return removal.deleteRecursively();
}

void recoverBundle (const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return;

    getStagingPath (bundle).deleteRecursively();
    getRemovalPath (bundle).deleteRecursively();

    const auto aside = getAsidePath (bundle);

    if (aside.exists())
    {
        if (bundle.exists())
            aside.deleteRecursively();
        else
            aside.moveFileTo (bundle);
    }
}

//==============================================================================
juce::String PassResult::describeFailure() const
{
    if (succeeded())
        return {};

    juce::StringArray names;

    for (auto index : failedFormats)
        names.add (PluginFormat::get (index).formatName);

    return juce::String (uninstall ? "Could not uninstall " : "Could not install ") + names.joinIntoString (", ");
}

PassResult runPass (std::array<bool, PluginFormat::count>& selected,
                    const std::array<juce::File, PluginFormat::count>& bundles,
                    const std::array<Archive, PluginFormat::count>& archives,
                    bool uninstall)
{
    PassResult result;
    result.uninstall = uninstall;

    for (int i = 0; i < PluginFormat::count; ++i)
    {
        if (! selected[(size_t) i])
            continue;

        const auto& bundle = bundles[(size_t) i];
        bool ok = true;

        if (uninstall)
            ok = bundle.getFullPathName().isEmpty() || uninstallBundle (bundle);
        else
            ok = installBundle (archives[(size_t) i].data, archives[(size_t) i].size, bundle);

        if (! ok)
            result.failedFormats.add (i);

        selected[(size_t) i] = false;
    }

    return result;
}

std::array<Archive, PluginFormat::count> getEmbeddedArchives()
{
    std::array<Archive, PluginFormat::count> archives;

    for (int i = 0; i < PluginFormat::count; ++i)
        archives[(size_t) i] = { PluginFormat::get (i).archiveData, (size_t) PluginFormat::get (i).archiveSize };

    return archives;
}
} // namespace InstallEngine
