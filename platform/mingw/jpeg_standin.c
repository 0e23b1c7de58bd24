/* Stand-ins for the libjpeg calls JUCE makes, for the Windows cross build.
   Decoding reports an error through the caller's error manager when the header
   is read, as a damaged file would, so JUCE returns an empty Image. Writing
   marks every scan line as done before the first one, so nothing is encoded;
   JUCE's compress path installs no client data for error_exit, so it must not
   be called there. A small memory pool serves the two allocations JUCE asks
   for and is freed with the struct. */
#include "jpeglib.h"

#include <stdlib.h>
#include <string.h>

typedef struct PoolBlock
{
    struct PoolBlock* next;
} PoolBlock;

static void* allocFromPool (j_common_ptr cinfo, size_t size)
{
    PoolBlock* block = (PoolBlock*) calloc (1, sizeof (PoolBlock) + size);

    if (block == NULL)
        return NULL;

    block->next = (PoolBlock*) cinfo->pool;
    cinfo->pool = block;
    return block + 1;
}

static void freePool (j_common_ptr cinfo)
{
    PoolBlock* block = (PoolBlock*) cinfo->pool;

    while (block != NULL)
    {
        PoolBlock* next = block->next;
        free (block);
        block = next;
    }

    cinfo->pool = NULL;
}

static void* allocSmall (j_common_ptr cinfo, int poolId, size_t size)
{
    (void) poolId;
    return allocFromPool (cinfo, size);
}

static JSAMPARRAY allocSampleArray (j_common_ptr cinfo, int poolId, JDIMENSION samplesPerRow, JDIMENSION numRows)
{
    JSAMPARRAY rows;
    JDIMENSION i;
    (void) poolId;

    rows = (JSAMPARRAY) allocFromPool (cinfo, numRows * sizeof (JSAMPROW));

    if (rows == NULL)
        return NULL;

    for (i = 0; i < numRows; ++i)
        rows[i] = (JSAMPROW) allocFromPool (cinfo, samplesPerRow);

    return rows;
}

static struct jpeg_memory_mgr memoryManager = { allocSmall, allocSampleArray };

static void signalError (j_common_ptr cinfo)
{
    if (cinfo->err != NULL && cinfo->err->error_exit != NULL)
        cinfo->err->error_exit (cinfo);
}

/* Like the library: everything is cleared but the caller's error manager and data. */
static void initialise (j_common_ptr cinfo, size_t structSize, boolean isDecompressor)
{
    struct jpeg_error_mgr* err = cinfo->err;
    void* clientData = cinfo->client_data;

    memset (cinfo, 0, structSize);
    cinfo->err = err;
    cinfo->client_data = clientData;
    cinfo->mem = &memoryManager;
    cinfo->is_decompressor = isDecompressor;
}

void jpeg_CreateDecompress (j_decompress_ptr cinfo, int version, size_t structSize)
{
    (void) version;
    initialise ((j_common_ptr) cinfo, structSize, TRUE);
}

void jpeg_CreateCompress (j_compress_ptr cinfo, int version, size_t structSize)
{
    (void) version;
    initialise ((j_common_ptr) cinfo, structSize, FALSE);
}

int jpeg_read_header (j_decompress_ptr cinfo, boolean requireImage)
{
    (void) requireImage;
    signalError ((j_common_ptr) cinfo);
    return 0;
}

void jpeg_calc_output_dimensions (j_decompress_ptr cinfo)
{
    cinfo->output_width = 0;
    cinfo->output_height = 0;
    signalError ((j_common_ptr) cinfo);
}

boolean jpeg_start_decompress (j_decompress_ptr cinfo)
{
    signalError ((j_common_ptr) cinfo);
    return FALSE;
}

JDIMENSION jpeg_read_scanlines (j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION maxLines)
{
    (void) scanlines;
    (void) maxLines;
    signalError ((j_common_ptr) cinfo);
    return 0;
}

boolean jpeg_finish_decompress (j_decompress_ptr cinfo)
{
    (void) cinfo;
    return TRUE;
}
boolean jpeg_resync_to_restart (j_decompress_ptr cinfo, int desired)
{
    (void) cinfo;
    (void) desired;
    return FALSE;
}
void jpeg_destroy_decompress (j_decompress_ptr cinfo) { freePool ((j_common_ptr) cinfo); }

void jpeg_set_defaults (j_compress_ptr cinfo) { (void) cinfo; }
void jpeg_set_quality (j_compress_ptr cinfo, int quality, boolean forceBaseline)
{
    (void) cinfo;
    (void) quality;
    (void) forceBaseline;
}

void jpeg_start_compress (j_compress_ptr cinfo, boolean writeAllTables)
{
    (void) writeAllTables;
    cinfo->next_scanline = cinfo->image_height;
}

JDIMENSION jpeg_write_scanlines (j_compress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION numLines)
{
    (void) scanlines;
    (void) numLines;
    cinfo->next_scanline = cinfo->image_height;
    return 0;
}

void jpeg_finish_compress (j_compress_ptr cinfo) { (void) cinfo; }
void jpeg_destroy_compress (j_compress_ptr cinfo) { freePool ((j_common_ptr) cinfo); }
