// Writes the seed corpus for fuzz_pe_version: a few valid images and a few damaged ones,
// so the fuzzer starts from inputs that reach every level of the reader.
//
//     cmake --build build-sanitize --target make_pe_corpus    (a build with QF_BUILD_FUZZERS)
//     build-sanitize/tests/fuzz/make_pe_corpus tests/fuzz/corpus/pe

#include "PeTestImage.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
void write (const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out (folder + "/" + name, std::ios::binary);
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 1;
    }

    const std::string folder = argv[1];
    using namespace PeTestImage;
    Layout l;

    write (folder, "pe32plus_4.2.0.0", build ({}, &l));

    Options pe32;
    pe32.pe32Plus = false;
    pe32.major = 65535;
    pe32.minor = 0;
    pe32.build = 1;
    pe32.revision = 2;
    write (folder, "pe32_65535.0.1.2", build (pe32));

    Options noResources;
    noResources.withResources = false;
    write (folder, "no_resources", build (noResources));

    Options noVersion;
    noVersion.versionTypeId = 24;
    write (folder, "no_version_type", build (noVersion));

    auto truncated = build ({}, &l);
    truncated.resize (l.fixedInfo + 8);
    write (folder, "truncated_in_fixed_info", truncated);

    auto loop = build ({}, &l);
    put32 (loop, l.languageEntry + 4, 0x80000000u | (uint32_t) (l.languageDirectory - l.rsrc));
    write (folder, "leaf_subdirectory_loop", loop);

    auto badSignature = build ({}, &l);
    put32 (badSignature, l.fixedInfo, 0xfeef04bcu);
    write (folder, "bad_fixed_signature", badSignature);

    return 0;
}
