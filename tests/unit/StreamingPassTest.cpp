#include "../TestSupport.h"
#include "installer/core/InstallEngine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <unistd.h>

using namespace TestSupport;

namespace
{
constexpr size_t mebibyte = 1 << 20;

/** A zip file mapped read-only into memory, as the executable's data is. */
class MappedFile
{
public:
    explicit MappedFile (const juce::File& file)
    {
        const auto fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY);
        size = (size_t) file.getSize();
        data = mmap (nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        close (fd);

        if (data == MAP_FAILED)
            data = nullptr;
    }

    ~MappedFile()
    {
        if (data != nullptr)
            munmap (data, size);
    }

    /** How much of the mapping is resident in this process, as the kernel counts it. */
    size_t residentBytes() const
    {
        std::ifstream smaps ("/proc/self/smaps");
        const auto start = juce::String::toHexString ((juce::pointer_sized_int) data).toStdString();
        std::string line;
        bool inMapping = false;

        while (std::getline (smaps, line))
        {
            if (line.rfind (start + "-", 0) == 0)
                inMapping = true;
            else if (inMapping && line.rfind ("Rss:", 0) == 0)
                return (size_t) std::stoull (line.substr (4)) * 1024;
        }

        return SIZE_MAX;
    }

    void* data = nullptr;
    size_t size = 0;
};

juce::MemoryBlock noise (int seed, size_t size)
{
    juce::MemoryBlock block (size);
    juce::Random random (seed);

    for (size_t i = 0; i < size; ++i)
        static_cast<juce::uint8*> (block.getData())[i] = (juce::uint8) random.nextInt (256);

    return block;
}
} // namespace

// An archive much larger than the pages the pass may keep: each file's bytes
// arrive exactly, stored and deflated alike, and what was extracted no longer
// counts towards the installer's memory, also when it is installed again.
TEST (StreamingPass, ExtractsAMappedArchiveExactlyAndGivesItsPagesBack)
{
    TemporaryFolder root;
    const std::vector<std::tuple<const char*, int, juce::MemoryBlock>> files {
        { "Big.vst3/Contents/Resources/stored.bin", 0, noise (1, 6 * mebibyte) },
        { "Big.vst3/Contents/Resources/deflated.bin", 1, noise (2, 6 * mebibyte) },
        { "Big.vst3/Contents/x86_64-win/Big.vst3", 6, noise (3, 3000) },
        { "Big.vst3/desktop.ini", 6, juce::MemoryBlock ("[.ShellClassInfo]", 17) },
    };

    const auto zipFile = root["Big.zip"];
    {
        juce::ZipFile::Builder builder;

        for (const auto& [name, level, bytes] : files)
            builder.addEntry (new juce::MemoryInputStream (bytes, false), level, name, juce::Time (2026, 0, 1, 12, 0));

        juce::FileOutputStream out (zipFile);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    const MappedFile mapped (zipFile);
    ASSERT_NE (mapped.data, nullptr);
    const InstallEngine::Archive archive { mapped.data, mapped.size, true };
    const auto bundle = root["plugins/Big.vst3"];

    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE (pass == 0 ? "into an empty folder" : "over the bundle just installed");
        ASSERT_TRUE (InstallEngine::installBundle (archive, bundle).succeeded());

        const auto tree = snapshotTree (bundle.getParentDirectory());
        EXPECT_EQ (tree.size(), 8u) << "four files and their four folders";

        for (const auto& [name, level, bytes] : files)
        {
            const auto found = tree.find (juce::String (name));
            ASSERT_NE (found, tree.end()) << name;
            EXPECT_TRUE (found->second == std::string (static_cast<const char*> (bytes.getData()), bytes.getSize())) << name;
        }

        // Of 12 MiB read, at most the last step's megabyte, the directory and
        // the pages around them stay.
        EXPECT_LT (mapped.residentBytes(), 2 * mebibyte);
    }
}
