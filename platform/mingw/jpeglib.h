/* The part of libjpeg's interface that JUCE's JPEG loader calls, for the Windows
   cross build only: no mingw-w64 package ships libjpeg, and the installer
   decodes no raster image (its artwork is SVG). The matching definitions in
   jpeg_standin.c report an error at the header, so a JPEG never decodes, and
   writing produces no scan lines. Only the fields JUCE touches are declared;
   the layout is private to this header and its stand-ins. */
#ifndef QF_MINGW_JPEGLIB_H
#define QF_MINGW_JPEGLIB_H

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define JPEG_LIB_VERSION 80

    /* The Windows headers call theirs boolean too, with the same type. */
    typedef unsigned char boolean;
#ifndef FALSE
    #define FALSE 0
#endif
#ifndef TRUE
    #define TRUE 1
#endif

    typedef unsigned char JSAMPLE;
    typedef JSAMPLE* JSAMPROW;
    typedef JSAMPROW* JSAMPARRAY;
    typedef unsigned int JDIMENSION;
    typedef unsigned char JOCTET;
    typedef unsigned short UINT16;

#define JPOOL_PERMANENT 0
#define JPOOL_IMAGE 1

    typedef enum
    {
        JCS_UNKNOWN,
        JCS_GRAYSCALE,
        JCS_RGB,
        JCS_YCbCr,
        JCS_CMYK,
        JCS_YCCK
    } J_COLOR_SPACE;
    typedef enum
    {
        JDCT_ISLOW,
        JDCT_IFAST,
        JDCT_FLOAT
    } J_DCT_METHOD;

    typedef struct jpeg_common_struct* j_common_ptr;
    typedef struct jpeg_compress_struct* j_compress_ptr;
    typedef struct jpeg_decompress_struct* j_decompress_ptr;

    struct jpeg_error_mgr
    {
        void (*error_exit) (j_common_ptr cinfo);
        void (*emit_message) (j_common_ptr cinfo, int msg_level);
        void (*output_message) (j_common_ptr cinfo);
        void (*format_message) (j_common_ptr cinfo, char* buffer);
        void (*reset_error_mgr) (j_common_ptr cinfo);
        int msg_code;
    };

    struct jpeg_memory_mgr
    {
        void* (*alloc_small) (j_common_ptr cinfo, int pool_id, size_t sizeofobject);
        JSAMPARRAY (*alloc_sarray)
        (j_common_ptr cinfo, int pool_id, JDIMENSION samplesperrow, JDIMENSION numrows);
    };

    struct jpeg_source_mgr
    {
        const JOCTET* next_input_byte;
        size_t bytes_in_buffer;
        void (*init_source) (j_decompress_ptr cinfo);
        boolean (*fill_input_buffer) (j_decompress_ptr cinfo);
        void (*skip_input_data) (j_decompress_ptr cinfo, long num_bytes);
        boolean (*resync_to_restart) (j_decompress_ptr cinfo, int desired);
        void (*term_source) (j_decompress_ptr cinfo);
    };

    struct jpeg_destination_mgr
    {
        JOCTET* next_output_byte;
        size_t free_in_buffer;
        void (*init_destination) (j_compress_ptr cinfo);
        boolean (*empty_output_buffer) (j_compress_ptr cinfo);
        void (*term_destination) (j_compress_ptr cinfo);
    };

/* pool: the stand-ins' own list of allocations, freed by jpeg_destroy_*. */
#define jpeg_common_fields       \
    struct jpeg_error_mgr* err;  \
    struct jpeg_memory_mgr* mem; \
    void* client_data;           \
    boolean is_decompressor;     \
    void* pool

    struct jpeg_common_struct
    {
        jpeg_common_fields;
    };

    struct jpeg_decompress_struct
    {
        jpeg_common_fields;
        struct jpeg_source_mgr* src;
        JDIMENSION image_width, image_height;
        J_COLOR_SPACE out_color_space;
        JDIMENSION output_width, output_height;
    };

    struct jpeg_compress_struct
    {
        jpeg_common_fields;
        struct jpeg_destination_mgr* dest;
        JDIMENSION image_width, image_height;
        int input_components;
        J_COLOR_SPACE in_color_space;
        boolean write_JFIF_header;
        UINT16 X_density, Y_density;
        J_DCT_METHOD dct_method;
        boolean optimize_coding;
        JDIMENSION next_scanline;
    };

    void jpeg_CreateDecompress (j_decompress_ptr cinfo, int version, size_t structsize);
    void jpeg_CreateCompress (j_compress_ptr cinfo, int version, size_t structsize);
#define jpeg_create_decompress(cinfo) jpeg_CreateDecompress ((cinfo), JPEG_LIB_VERSION, sizeof (struct jpeg_decompress_struct))
#define jpeg_create_compress(cinfo) jpeg_CreateCompress ((cinfo), JPEG_LIB_VERSION, sizeof (struct jpeg_compress_struct))

    int jpeg_read_header (j_decompress_ptr cinfo, boolean require_image);
    void jpeg_calc_output_dimensions (j_decompress_ptr cinfo);
    boolean jpeg_start_decompress (j_decompress_ptr cinfo);
    JDIMENSION jpeg_read_scanlines (j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION max_lines);
    boolean jpeg_finish_decompress (j_decompress_ptr cinfo);
    boolean jpeg_resync_to_restart (j_decompress_ptr cinfo, int desired);
    void jpeg_destroy_decompress (j_decompress_ptr cinfo);

    void jpeg_set_defaults (j_compress_ptr cinfo);
    void jpeg_set_quality (j_compress_ptr cinfo, int quality, boolean force_baseline);
    void jpeg_start_compress (j_compress_ptr cinfo, boolean write_all_tables);
    JDIMENSION jpeg_write_scanlines (j_compress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION num_lines);
    void jpeg_finish_compress (j_compress_ptr cinfo);
    void jpeg_destroy_compress (j_compress_ptr cinfo);

#ifdef __cplusplus
}
#endif

#endif
