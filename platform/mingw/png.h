/* The part of libpng's interface that JUCE's PNG loader calls, for the Windows
   cross build only: no mingw-w64 package ships libpng, and the installer decodes
   no raster image (its artwork is SVG). The matching definitions in
   png_standin.c fail at the first step, so a PNG never decodes and never
   encodes. Types follow libpng 1.6 closely enough for JUCE's calls; the structs
   stay opaque because JUCE only passes them back. */
#ifndef QF_MINGW_PNG_H
#define QF_MINGW_PNG_H

#include <setjmp.h>
#include <stddef.h>

#ifdef __cplusplus
/* The definitions are compiled as C, so a C++ caller must see C linkage here; without it the
   linker would look for mangled names and find none. */
extern "C"
{
#endif

/* Passed as the first argument of the two create calls. Their definitions ignore it, so no version
   check takes place. */
#define PNG_LIBPNG_VER_STRING "1.6.39"

/* The three masks are separate bits and the colour types are sums of them: palette is 2 | 1 = 3,
   RGB with alpha is 2 | 4 = 6, and grey with alpha is 4 alone. */
#define PNG_COLOR_MASK_PALETTE 1
#define PNG_COLOR_MASK_COLOR 2
#define PNG_COLOR_MASK_ALPHA 4
#define PNG_COLOR_TYPE_GRAY 0
#define PNG_COLOR_TYPE_PALETTE (PNG_COLOR_MASK_COLOR | PNG_COLOR_MASK_PALETTE)
#define PNG_COLOR_TYPE_RGB (PNG_COLOR_MASK_COLOR)
#define PNG_COLOR_TYPE_RGB_ALPHA (PNG_COLOR_MASK_COLOR | PNG_COLOR_MASK_ALPHA)
#define PNG_COLOR_TYPE_GRAY_ALPHA (PNG_COLOR_MASK_ALPHA)

#define PNG_INTERLACE_NONE 0
#define PNG_COMPRESSION_TYPE_BASE 0
#define PNG_FILTER_TYPE_BASE 0
#define PNG_FILLER_AFTER 1
/* A bit to test with png_get_valid, not an index; in libpng several such flags can be set at once. */
#define PNG_INFO_tRNS 0x0010U

#define PNG_SETJMP_SUPPORTED

    typedef unsigned int png_uint_32;
    typedef unsigned char png_byte;
    typedef unsigned short png_uint_16;
    typedef size_t png_size_t;
    typedef png_byte* png_bytep;
    /* An array of row pointers, one for each image row, as png_read_image and png_write_rows take
       it. */
    typedef png_byte** png_bytepp;
    typedef const char* png_const_charp;
    typedef void* png_voidp;

    /* The struct is never completed, so callers can hold and pass a pointer, but sizeof or a
       member access will not compile. */
    typedef struct png_struct_def png_struct;
    typedef png_struct* png_structp;
    typedef png_struct** png_structpp;
    typedef const png_struct* png_const_structrp;
    /* In libpng the "rp" names add a restrict qualifier; here they are plain pointers, so this is
       the same type as png_structp. */
    typedef png_struct* png_structrp;

    typedef struct png_info_def png_info;
    typedef png_info* png_infop;
    typedef png_info** png_infopp;
    typedef png_info* png_inforp;
    typedef const png_info* png_const_inforp;

    /* Holds one transparent colour for png_get_tRNS. In libpng the image's colour type decides
       which members count: gray for greyscale, red, green and blue for RGB. */
    typedef struct png_color_16_struct
    {
        png_byte index;
        png_uint_16 red, green, blue, gray;
    } png_color_16;
    typedef png_color_16* png_color_16p;

    /* Counts of significant bits for each channel, not colour values; png_set_sBIT and
       png_set_shift take it. */
    typedef struct png_color_8_struct
    {
        png_byte red, green, blue, gray, alpha;
    } png_color_8;
    typedef png_color_8* png_color_8p;
    typedef const png_color_8* png_const_color_8p;

    /* libpng requires an error callback not to return, which is why callers pair it with setjmp; a
       warning callback of the same type may return. */
    typedef void (*png_error_ptr) (png_structp, png_const_charp);
    typedef void (*png_rw_ptr) (png_structp, png_bytep, png_size_t);
    typedef void (*png_flush_ptr) (png_structp);
    /* Has to match the signature of longjmp, because png_jmpbuf passes that function itself. */
    typedef void (*png_longjmp_ptr) (jmp_buf, int);

    /* A null result means failure and has to be checked before the pointer goes to any other call. */
    png_structp png_create_read_struct (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn);
    png_structp png_create_write_struct (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn);
    png_infop png_create_info_struct (png_const_structrp png_ptr);
    /* Takes the addresses of the caller's pointers, so that the call can set them to null as well. */
    void png_destroy_read_struct (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr, png_infopp end_info_ptr_ptr);
    void png_destroy_write_struct (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr);

    void png_set_error_fn (png_structrp png_ptr, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warning_fn);
    jmp_buf* png_set_longjmp_fn (png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size);
/* Expands to the buffer itself, so setjmp (png_jmpbuf (p)) compiles. The result is dereferenced at
   once, so png_set_longjmp_fn must not return null. */
#define png_jmpbuf(png_ptr) (*png_set_longjmp_fn ((png_ptr), longjmp, sizeof (jmp_buf)))

    void png_set_read_fn (png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr read_data_fn);
    void png_set_write_fn (png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr write_data_fn, png_flush_ptr output_flush_fn);
    png_voidp png_get_io_ptr (png_const_structrp png_ptr);

    void png_read_info (png_structrp png_ptr, png_inforp info_ptr);
    /* Results come back through the pointers; a return of 0 means there is no header to use. */
    png_uint_32 png_get_IHDR (png_const_structrp png_ptr, png_const_inforp info_ptr, png_uint_32* width, png_uint_32* height, int* bit_depth, int* color_type, int* interlace_method, int* compression_method, int* filter_method);
    png_uint_32 png_get_valid (png_const_structrp png_ptr, png_const_inforp info_ptr, png_uint_32 flag);
    png_uint_32 png_get_tRNS (png_const_structrp png_ptr, png_inforp info_ptr, png_bytep* trans_alpha, int* num_trans, png_color_16p* trans_color);
    void png_set_strip_16 (png_structrp png_ptr);
    void png_set_expand (png_structrp png_ptr);
    void png_set_gray_to_rgb (png_structrp png_ptr);
    void png_set_add_alpha (png_structrp png_ptr, png_uint_32 filler, int flags);
    void png_read_image (png_structrp png_ptr, png_bytepp image);
    void png_read_end (png_structrp png_ptr, png_inforp info_ptr);

    void png_set_IHDR (png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width, png_uint_32 height, int bit_depth, int color_type, int interlace_method, int compression_method, int filter_method);
    void png_set_sBIT (png_const_structrp png_ptr, png_inforp info_ptr, png_const_color_8p sig_bit);
    void png_write_info (png_structrp png_ptr, png_const_inforp info_ptr);
    void png_set_shift (png_structrp png_ptr, png_const_color_8p true_bits);
    void png_set_packing (png_structrp png_ptr);
    void png_write_rows (png_structrp png_ptr, png_bytepp row, png_uint_32 num_rows);
    void png_write_end (png_structrp png_ptr, png_inforp info_ptr);

#ifdef __cplusplus
}
#endif

#endif
