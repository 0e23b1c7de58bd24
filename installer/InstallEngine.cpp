#include "installer/InstallEngine.h"

#include "installer/ZipCatalog.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <zlib.h>

namespace
{
/** Writes an archive's files on a thread of its own while the caller inflates
    the next chunk, so the disk writes overlap the inflating.

    The caller begins a file, hands over its bytes chunk by chunk and ends it;
    the writer counts each file's size and CRC-32 as the bytes go by, flushes
    the file to disk as it grows and when it ends (the staged bundle must be
    on disk before it is swapped in), and checks it against the archive's
    directory. Everything stops at the first failure.
*/
class ArchiveWriter
{
public:
    static constexpr size_t chunkSize = 1 << 18;

    ArchiveWriter()
    {
        for (size_t i = 0; i < numBuffers; ++i)
        {
            buffers[i].malloc (chunkSize);
            freeBuffers.push_back (i);
        }

        thread = std::thread ([this]
                              { writeFiles(); });
    }

    ~ArchiveWriter() { finish(); }

    /** The file that the next chunks belong to, with what the archive says of it. */
    bool beginFile (const juce::File& target, juce::uint64 expectedSize, juce::uint32 expectedCrc)
    {
        return push ({ Task::begin, target, expectedSize, expectedCrc, 0, 0 });
    }

    /** A buffer of chunkSize bytes to fill and hand over with submit, once one is free. */
    Bytef* getFreeBuffer()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this]
                      { return ! freeBuffers.empty(); });
        filling = freeBuffers.front();
        freeBuffers.pop_front();
        return buffers[filling];
    }

    /** Hands over the buffer from getFreeBuffer with numBytes in it; false once writing has failed. */
    bool submit (size_t numBytes) { return push ({ Task::chunk, {}, 0, 0, filling, numBytes }); }

    bool endFile() { return push ({ Task::end, {}, 0, 0, 0, 0 }); }

    /** Waits for the writes; true when every file went to disk whole and matched the archive. */
    bool finish()
    {
        if (thread.joinable())
        {
            push ({ Task::quit, {}, 0, 0, 0, 0 });
            thread.join();
        }

        return ! failed;
    }

private:
    struct Task
    {
        enum Kind
        {
            begin,
            chunk,
            end,
            quit
        };

        Kind kind;
        juce::File target;
        juce::uint64 expectedSize;
        juce::uint32 expectedCrc;
        size_t buffer, numBytes;
    };

    bool push (Task task)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (failed && task.kind != Task::quit)
            {
                if (task.kind == Task::chunk)
                    freeBuffers.push_back (task.buffer);

                return false;
            }

            tasks.push_back (std::move (task));
        }

        changed.notify_all();
        return true;
    }

    void writeFiles()
    {
        std::unique_ptr<juce::FileOutputStream> out;
        Task file { Task::end, {}, 0, 0, 0, 0 };
        juce::uint64 written = 0, flushed = 0;
        uLong crc = 0;

        for (;;)
        {
            Task task;

            {
                std::unique_lock<std::mutex> lock (mutex);
                changed.wait (lock, [this]
                              { return ! tasks.empty(); });
                task = std::move (tasks.front());
                tasks.pop_front();
            }

            if (task.kind == Task::quit)
                return;

            bool ok = ! failed;

            if (ok && task.kind == Task::begin)
            {
                file = task;
                out = std::make_unique<juce::FileOutputStream> (file.target, 0);
                written = flushed = 0;
                crc = crc32 (0L, nullptr, 0);
                ok = out->openedOk();
            }
            else if (ok && task.kind == Task::chunk)
            {
                const auto* bytes = buffers[task.buffer].get();
                written += task.numBytes;
                ok = out != nullptr && written <= file.expectedSize && out->write (bytes, task.numBytes);
                crc = crc32 (crc, bytes, (uInt) task.numBytes);

                // Flushing as the file grows keeps the flush at its end short.
                if (ok && written - flushed >= flushInterval)
                {
                    out->flush();
                    flushed = written;
                }
            }
            else if (ok && task.kind == Task::end)
            {
                ok = out != nullptr;

                if (ok)
                {
                    out->flush();
                    ok = out->getStatus().wasOk() && written == file.expectedSize && (juce::uint32) crc == file.expectedCrc;
                    out.reset();
                }
            }

            {
                const std::lock_guard<std::mutex> lock (mutex);
                failed = failed || ! ok;

                if (task.kind == Task::chunk)
                    freeBuffers.push_back (task.buffer);
            }

            changed.notify_all();
        }
    }

    static constexpr size_t numBuffers = 16;
    static constexpr juce::uint64 flushInterval = 2 << 20;

    juce::HeapBlock<Bytef> buffers[numBuffers];
    size_t filling = 0; // the caller's: the buffer it is filling

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task> tasks;
    std::deque<size_t> freeBuffers;
    bool failed = false;

    std::thread thread;
};
} // namespace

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

// Where an entry's bytes begin: past its local header, which repeats the name
// and may carry an extra field of its own. False when that lies outside the archive.
static bool findEntryData (const juce::uint8* archive, size_t archiveSize, const ZipCatalog::Entry& entry, size_t& start)
{
    constexpr size_t localHeaderSize = 30;
    const auto offset = (size_t) entry.localHeaderOffset;

    if (offset > archiveSize || archiveSize - offset < localHeaderSize
        || juce::ByteOrder::littleEndianInt (archive + offset) != 0x04034b50)
        return false;

    start = offset + localHeaderSize
            + juce::ByteOrder::littleEndianShort (archive + offset + 26)
            + juce::ByteOrder::littleEndianShort (archive + offset + 28);

    return start <= archiveSize && (juce::uint64) entry.compressedSize <= (juce::uint64) (archiveSize - start);
}

// Hands one entry's bytes to the writer: inflated straight from the archive in
// memory, chunk by chunk, or copied when the entry is stored.
static bool extractEntry (ArchiveWriter& writer, const juce::uint8* archive, size_t archiveSize, const ZipCatalog::Entry& entry, const juce::File& target)
{
    size_t start = 0;

    if ((entry.method != 0 && entry.method != 8) || ! findEntryData (archive, archiveSize, entry, start))
        return false;

    if (! target.getParentDirectory().createDirectory()
        || ! writer.beginFile (target, (juce::uint64) entry.uncompressedSize, entry.crc32))
        return false;

    const auto* input = archive + start;
    const auto inputSize = (size_t) entry.compressedSize;
    constexpr auto chunkSize = ArchiveWriter::chunkSize;

    if (entry.method == 0)
    {
        for (size_t pos = 0; pos < inputSize; pos += chunkSize)
        {
            const auto numBytes = juce::jmin (chunkSize, inputSize - pos);
            memcpy (writer.getFreeBuffer(), input + pos, numBytes);

            if (! writer.submit (numBytes))
                return false;
        }

        return writer.endFile();
    }

    z_stream stream {};

    if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
        return false;

    stream.next_in = const_cast<Bytef*> (input);
    stream.avail_in = (uInt) inputSize;
    int status = Z_OK;
    bool ok = true;

    while (ok && status == Z_OK)
    {
        stream.next_out = writer.getFreeBuffer();
        stream.avail_out = (uInt) chunkSize;
        status = inflate (&stream, Z_NO_FLUSH);
        ok = (status == Z_OK || status == Z_STREAM_END) && writer.submit (chunkSize - stream.avail_out);
    }

    inflateEnd (&stream);
    return ok && status == Z_STREAM_END && writer.endFile();
}

// The archive is read in place: the embedded data is read-only and lives as
// long as the process, so no copy of it is made.
static bool extractToStaging (const void* archiveData, size_t archiveSize, const juce::File& staging)
{
    const ZipCatalog catalog (archiveData, archiveSize);

    if (! catalog.isValid() || catalog.getEntries().empty())
        return false;

    const auto* archive = static_cast<const juce::uint8*> (archiveData);
    ArchiveWriter writer;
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

        levels.remove (0);
        const auto target = levels.isEmpty() ? staging : staging.getChildFile (levels.joinIntoString ("/"));

        if (entry.isDirectory)
        {
            if (! target.createDirectory())
                return false;
        }
        else if (! extractEntry (writer, archive, archiveSize, entry, target))
        {
            return false;
        }
    }

    return writer.finish();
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
