/* The floor of a durable install, for the whole-process benchmark: a plain C
   loop that does the installer's durable work and nothing else. For each
   archive (mapped, read in place) every entry is inflated with zlib into a
   staging folder, its CRC-32 checked as the installer checks it, each file
   synced as it is closed, then every folder; the
   staging folder replaces the bundle by rename (an old bundle first moved
   aside), the destination synced, and the old copy deleted.

     qf_durable_floor FOLDER ZIP [FOLDER ZIP ...]

   No other checks: it is a yardstick, not an installer. */

#define _GNU_SOURCE
#include <fcntl.h>
#include <ftw.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

static uint32_t le16 (const unsigned char* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8); }
static uint32_t le32 (const unsigned char* p) { return le16 (p) | (le16 (p + 2) << 16); }

#define maxFolders 65536
static char folders[maxFolders][512];
static int folderCount;
static int folderTable[2 * maxFolders]; /* open addressing: index + 1 into folders, 0 free */

static int rememberFolder (const char* path)
{
    uint32_t hash = 2166136261u;

    for (const char* c = path; *c != 0; ++c)
        hash = (hash ^ (unsigned char) *c) * 16777619u;

    for (uint32_t slot = hash % (2 * maxFolders);; slot = (slot + 1) % (2 * maxFolders))
    {
        if (folderTable[slot] == 0)
        {
            if (folderCount == maxFolders)
                return 0;

            snprintf (folders[folderCount], sizeof (folders[0]), "%s", path);
            folderTable[slot] = ++folderCount;
            return 1;
        }

        if (strcmp (folders[folderTable[slot] - 1], path) == 0)
            return 0;
    }
}

static int syncPath (const char* path, int flags)
{
    const int fd = open (path, flags);
    const int ok = fd >= 0 && fsync (fd) == 0;

    if (fd >= 0)
        close (fd);

    return ok;
}

/* Creates every folder of the path below the staging folder, once each. */
static int makeFolders (char* path, size_t from)
{
    for (size_t i = from; path[i] != 0; ++i)
    {
        if (path[i] != '/' || i == from)
            continue;

        path[i] = 0;
        const int ok = ! rememberFolder (path) || mkdir (path, 0755) == 0;
        path[i] = '/';

        if (! ok)
            return 0;
    }

    return 1;
}

static int removeOne (const char* path, const struct stat* info, int type, struct FTW* walk)
{
    (void) info;
    (void) type;
    (void) walk;
    return remove (path);
}

static int install (const char* destination, const char* zipPath)
{
    const int fd = open (zipPath, O_RDONLY);
    struct stat info;

    if (fd < 0 || fstat (fd, &info) != 0)
        return 0;

    const size_t size = (size_t) info.st_size;
    const unsigned char* zip = mmap (NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close (fd);

    if (zip == MAP_FAILED || size < 22)
        return 0;

    const unsigned char* end = zip + size - 22;
    const uint32_t count = le16 (end + 10);
    const unsigned char* central = zip + le32 (end + 16);
    char staging[512], bundle[512], aside[512], path[1024];
    snprintf (staging, sizeof staging, "%s/.floor.partial", destination);
    mkdir (destination, 0755);
    folderCount = 0;
    memset (folderTable, 0, sizeof folderTable);
    bundle[0] = 0;
    static unsigned char buffer[1 << 18];

    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t method = le16 (central + 10), expectedCrc = le32 (central + 16), compressed = le32 (central + 20), nameLength = le16 (central + 28);
        const unsigned char* local = zip + le32 (central + 42);
        const unsigned char* data = local + 30 + le16 (local + 26) + le16 (local + 28);
        const char* name = (const char*) central + 46;
        const char* inner = memchr (name, '\\', nameLength);
        const size_t rootLength = inner != NULL ? (size_t) (inner - name) : nameLength;

        if (bundle[0] == 0)
            snprintf (bundle, sizeof bundle, "%s/%.*s", destination, (int) rootLength, name);

        const size_t base = (size_t) snprintf (path, sizeof path, "%s", staging);
        const size_t innerLength = nameLength - rootLength;
        memcpy (path + base, name + rootLength, innerLength);
        path[base + innerLength] = 0;

        for (char* c = path + base; *c != 0; ++c)
            if (*c == '\\')
                *c = '/';

        central += 46 + nameLength + le16 (central + 30) + le16 (central + 32);
        // A bundle that is one file (CLAP) is written as the staging path itself.
        const int loneFile = inner == NULL && name[nameLength - 1] != '\\' && name[nameLength - 1] != '/';
        const int isFolder = ! loneFile && (innerLength == 0 || path[base + innerLength - 1] == '/');

        if (! loneFile && ((rememberFolder (staging) && mkdir (staging, 0755) != 0) || ! makeFolders (path, base)))
            return 0;

        if (isFolder)
            continue;

        const int out = open (path, O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (out < 0)
            return 0;

        int ok = 1;
        uLong crc = crc32 (0L, Z_NULL, 0);

        if (method == 0)
        {
            crc = crc32 (crc, data, compressed);
            ok = write (out, data, compressed) == (ssize_t) compressed;
        }
        else
        {
            z_stream stream;
            memset (&stream, 0, sizeof stream);
            inflateInit2 (&stream, -MAX_WBITS);
            stream.next_in = (Bytef*) data;
            stream.avail_in = compressed;
            int status = Z_OK;

            while (ok && status == Z_OK)
            {
                stream.next_out = buffer;
                stream.avail_out = sizeof buffer;
                status = inflate (&stream, Z_NO_FLUSH);
                const size_t got = sizeof buffer - stream.avail_out;
                crc = crc32 (crc, buffer, (uInt) got);
                ok = (status == Z_OK || status == Z_STREAM_END) && write (out, buffer, got) == (ssize_t) got;
            }

            inflateEnd (&stream);
        }

        ok = ok && crc == expectedCrc && fsync (out) == 0;
        close (out);

        if (! ok)
            return 0;
    }

    for (int f = folderCount - 1; f >= 0; --f)
        if (! syncPath (folders[f], O_RDONLY | O_DIRECTORY))
            return 0;

    snprintf (aside, sizeof aside, "%s/.floor.previous", destination);
    const int hadBundle = access (bundle, F_OK) == 0;

    if ((hadBundle && rename (bundle, aside) != 0) || rename (staging, bundle) != 0 || ! syncPath (destination, O_RDONLY | O_DIRECTORY))
        return 0;

    if (hadBundle)
        nftw (aside, removeOne, 16, FTW_DEPTH | FTW_PHYS);

    munmap ((void*) zip, size);
    return 1;
}

int main (int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (! install (argv[i], argv[i + 1]))
        {
            fprintf (stderr, "qf_durable_floor: cannot install %s into %s\n", argv[i + 1], argv[i]);
            return 1;
        }
    }

    return 0;
}
