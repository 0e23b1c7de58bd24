/*
 * Installs, removes and repairs plug-in bundles on disk. An install unpacks the archive into a
 * hidden staging folder beside the bundle, checking every file, and only then moves the old bundle
 * aside and the new one into its place; a failure before that leaves the old bundle untouched. An
 * uninstall first moves the bundle to a hidden name and then deletes it. The hidden names are
 * fixed, so recoverBundle can find what an interrupted run left behind and tidy it or put the old
 * bundle back. runPass applies this to each selected format.
 */
#include "installer/InstallEngine.h"

#include "installer/ZipCatalog.h"

#include <zlib.h>

namespace InstallEngine
{
// For "Foo.vst3" and ".partial" this gives ".Foo.vst3.partial" in the same folder. Staying in that
// folder keeps the later moves plain renames on one file system instead of copies.
static juce::File siblingWithSuffix (const juce::File& bundle, const char* suffix)
{
    return bundle.getSiblingFile ("." + bundle.getFileName() + suffix);
}

juce::File getStagingPath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".partial"); }
juce::File getAsidePath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".previous"); }
juce::File getRemovalPath (const juce::File& bundle) { return siblingWithSuffix (bundle, ".removing"); }

// True when nothing is left at the path, including when nothing was there.
static bool removePath (const juce::File& path)
{
    return ! path.exists() || path.deleteRecursively();
}

// Where an entry's bytes begin: past its local header, which repeats the name
// and may carry an extra field of its own. False when that lies outside the archive.
static bool findEntryData (const juce::uint8* archive, size_t archiveSize, const ZipCatalog::Entry& entry, size_t& start)
{
    constexpr size_t localHeaderSize = 30;
    const auto offset = (size_t) entry.localHeaderOffset;

    // The size left is found by subtracting from archiveSize, after checking that offset is not
    // beyond it, so the test cannot wrap around. The constant is the signature that opens a zip
    // local header.
    if (offset > archiveSize || archiveSize - offset < localHeaderSize
        || juce::ByteOrder::littleEndianInt (archive + offset) != 0x04034b50)
        return false;

    // The lengths of the name and of the extra field are at bytes 26 and 28. With the header at 0,
    // a 10-byte name and a 4-byte extra field, the data starts at 30 + 10 + 4 = 44.
    start = offset + localHeaderSize
            + juce::ByteOrder::littleEndianShort (archive + offset + 26)
            + juce::ByteOrder::littleEndianShort (archive + offset + 28);

    return start <= archiveSize && (juce::uint64) entry.compressedSize <= (juce::uint64) (archiveSize - start);
}

// Inflates one entry straight from the archive in memory into the target,
// chunk by chunk, and checks the bytes against the sizes and CRC-32 of the
// archive's directory, which JUCE's zip reader never checks.
static bool extractEntry (const juce::uint8* archive, size_t archiveSize, const ZipCatalog::Entry& entry, const juce::File& target)
{
    size_t start = 0;

    // Method 0 is stored and 8 is deflate; an entry packed any other way fails the whole install.
    if ((entry.method != 0 && entry.method != 8) || ! findEntryData (archive, archiveSize, entry, start))
        return false;

    if (! target.getParentDirectory().createDirectory())
        return false;

    // Unbuffered: every chunk goes straight to the file, and a failed write shows in the status.
    juce::FileOutputStream out (target, 0);

    if (! out.openedOk())
        return false;

    const auto* input = archive + start;
    const auto inputSize = (size_t) entry.compressedSize;
    const auto expectedSize = (juce::uint64) entry.uncompressedSize;
    juce::uint64 written = 0;
    uLong crc = crc32 (0L, nullptr, 0);

    // The total is raised before the write, so a chunk that would pass the size in the directory
    // is refused and never reaches the disk.
    const auto writeChunk = [&] (const Bytef* bytes, size_t numBytes)
    {
        written += numBytes;
        crc = crc32 (crc, bytes, (uInt) numBytes);
        return written <= expectedSize && out.write (bytes, numBytes);
    };

    bool ok = true;

    if (entry.method == 0)
    {
        ok = writeChunk (input, inputSize);
    }
    else
    {
        // 262,144 bytes: an entry of 600,000 is written as two full chunks and one of 75,712, so
        // memory use does not grow with the file.
        constexpr size_t chunkSize = 1 << 18;
        juce::HeapBlock<Bytef> buffer (chunkSize);
        z_stream stream {};

        // Negative window bits select raw deflate, since zip entries carry no zlib header or
        // trailer.
        if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
            return false;

        stream.next_in = const_cast<Bytef*> (input);
        stream.avail_in = (uInt) inputSize;
        int status = Z_OK;

        while (ok && status == Z_OK)
        {
            stream.next_out = buffer;
            stream.avail_out = (uInt) chunkSize;
            status = inflate (&stream, Z_NO_FLUSH);
            // Input that stops too early makes inflate report Z_BUF_ERROR once it can get no
            // further, which ends the loop as a failure.
            ok = (status == Z_OK || status == Z_STREAM_END) && writeChunk (buffer, chunkSize - stream.avail_out);
        }

        inflateEnd (&stream);
        ok = ok && status == Z_STREAM_END;
    }

    // The exact size is needed as well as the upper limit in writeChunk, or a stream that ends
    // properly but too soon would get past it. On failure the partial file stays; installBundle
    // deletes the whole staging folder.
    return ok && out.getStatus().wasOk() && written == expectedSize && (juce::uint32) crc == entry.crc32;
}

static bool extractToStaging (const void* archiveData, size_t archiveSize, const juce::File& staging)
{
    // One private heap copy of the archive at a time, released when this returns.
    const juce::MemoryBlock copy (archiveData, archiveSize);
    const auto* archive = static_cast<const juce::uint8*> (copy.getData());
    const ZipCatalog catalog (archive, archiveSize);

    if (! catalog.isValid() || catalog.getEntries().empty())
        return false;

    juce::String root;

    for (const auto& entry : catalog.getEntries())
    {
        auto levels = ZipCatalog::splitEntryPath (entry.name);

        if (levels.isEmpty())
            return false;

        // Every entry lies below the one root, the bundle, which becomes the staging path.
        if (root.isEmpty())
            root = levels[0];
        else if (levels[0] != root)
            return false;

        // The archive's root name is dropped, so the bundle takes its name from the caller's path:
        // "Foo.vst3/Contents/a" goes to "Contents/a" inside staging. An entry for the root alone
        // is the staging folder itself.
        levels.remove (0);
        const auto target = levels.isEmpty() ? staging : staging.getChildFile (levels.joinIntoString ("/"));

        if (entry.isDirectory)
        {
            if (! target.createDirectory())
                return false;
        }
        else if (! extractEntry (archive, archiveSize, entry, target))
        {
            return false;
        }
    }

    return true;
}

// True once the new bundle is in place. An empty path is a failure here, whereas uninstallBundle
// takes it as nothing to do.
bool installBundle (const void* archiveData, size_t archiveSize, const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return false;

    const auto staging = getStagingPath (bundle);
    const auto aside = getAsidePath (bundle);

    // Old staging must go first: FileOutputStream appends to a file that already exists, so
    // leftovers would spoil the new files.
    if (! bundle.getParentDirectory().createDirectory() || ! removePath (staging))
        return false;

    if (! extractToStaging (archiveData, archiveSize, staging))
    {
        staging.deleteRecursively();
        return false;
    }

    const bool hadBundle = bundle.exists();

    // A copy left at the aside path would block the move, so it is cleared first. Until the move
    // succeeds, the old bundle is still in place.
    if (hadBundle && (! removePath (aside) || ! bundle.moveFileTo (aside)))
    {
        staging.deleteRecursively();
        return false;
    }

    // Between the two moves no bundle stands at the real path. If the second one fails, the old
    // bundle is moved back at once; if the process dies here, recoverBundle does it.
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

    // Moving first takes the bundle out of its place in one step, so a deletion that breaks off
    // halfway leaves no half bundle under the real name. False from the last line can therefore
    // mean that the bundle is gone but remains are left at the removal path.
    const auto removal = getRemovalPath (bundle);

    if (! removePath (removal) || ! bundle.moveFileTo (removal))
        return false;

    return removal.deleteRecursively();
}

// Meant for a time when no install or uninstall of this bundle is running, since it deletes their
// working folders.
void recoverBundle (const juce::File& bundle)
{
    if (bundle.getFullPathName().isEmpty())
        return;

    getStagingPath (bundle).deleteRecursively();
    getRemovalPath (bundle).deleteRecursively();

    const auto aside = getAsidePath (bundle);

    if (aside.exists())
    {
        // With both present, the swap had finished and the aside copy is the outdated one. With
        // the aside copy alone, the run stopped between the two moves, and that copy is the user's
        // only bundle.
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

// Handles the formats in index order, and a failure does not stop the ones after it. The three
// arrays share that index; archives is read only when installing.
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

        // Cleared after a failure too, so a second try needs the format selected again;
        // failedFormats keeps the record.
        selected[(size_t) i] = false;
    }

    return result;
}

// Fills the array in PluginFormat's index order, the order runPass expects.
std::array<Archive, PluginFormat::count> getEmbeddedArchives()
{
    std::array<Archive, PluginFormat::count> archives;

    for (int i = 0; i < PluginFormat::count; ++i)
        archives[(size_t) i] = { PluginFormat::get (i).archiveData, (size_t) PluginFormat::get (i).archiveSize };

    return archives;
}
} // namespace InstallEngine
