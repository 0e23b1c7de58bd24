/* Stand-ins for the libpng calls JUCE makes, for the Windows cross build. The
   installer decodes no raster image, so creating a read or write struct fails
   at once: JUCE then returns an empty Image from decoding and false from
   writing, its own paths for a library that cannot start. The other calls are
   reachable only with a struct, so they do nothing. */
#include "png.h"

/* Gives png_set_longjmp_fn an address that stays valid for the whole run. No code here jumps
   through it. */
static jmp_buf unusedJumpBuffer;

png_structp png_create_read_struct (png_const_charp v, png_voidp e, png_error_ptr ef, png_error_ptr wf)
{
    (void) v;
    (void) e;
    (void) ef;
    (void) wf;
    /* Nothing has been allocated at this point, so the caller has nothing to release, and neither
       callback is called. */
    return NULL;
}

png_structp png_create_write_struct (png_const_charp v, png_voidp e, png_error_ptr ef, png_error_ptr wf)
{
    (void) v;
    (void) e;
    (void) ef;
    (void) wf;
    return NULL;
}

png_infop png_create_info_struct (png_const_structrp p)
{
    (void) p;
    /* Null here too, so a caller that tests only the info pointer also takes its failure path. */
    return NULL;
}

void png_destroy_read_struct (png_structpp p, png_infopp i, png_infopp e)
{
    /* Each argument may itself be null. There is no memory to free; clearing the caller's
       variables keeps libpng's effect, so a repeated destroy sees null. */
    if (p != NULL)
        *p = NULL;
    if (i != NULL)
        *i = NULL;
    if (e != NULL)
        *e = NULL;
}

void png_destroy_write_struct (png_structpp p, png_infopp i)
{
    if (p != NULL)
        *p = NULL;
    if (i != NULL)
        *i = NULL;
}

void png_set_error_fn (png_structrp p, png_voidp e, png_error_ptr ef, png_error_ptr wf)
{
    (void) p;
    (void) e;
    (void) ef;
    (void) wf;
}

jmp_buf* png_set_longjmp_fn (png_structrp p, png_longjmp_ptr f, size_t s)
{
    (void) p;
    (void) f;
    (void) s;
    /* Must not be null, as png_jmpbuf dereferences it straight away. */
    return &unusedJumpBuffer;
}

void png_set_read_fn (png_structrp p, png_voidp io, png_rw_ptr f)
{
    (void) p;
    (void) io;
    (void) f;
}
void png_set_write_fn (png_structrp p, png_voidp io, png_rw_ptr f, png_flush_ptr fl)
{
    (void) p;
    (void) io;
    (void) f;
    (void) fl;
}
png_voidp png_get_io_ptr (png_const_structrp p)
{
    (void) p;
    /* png_set_read_fn and png_set_write_fn do not keep their io pointer, so there is none to hand
       back. */
    return NULL;
}

void png_read_info (png_structrp p, png_inforp i)
{
    (void) p;
    (void) i;
}

png_uint_32 png_get_IHDR (png_const_structrp p, png_const_inforp i, png_uint_32* w, png_uint_32* h, int* b, int* c, int* il, int* cm, int* fm)
{
    (void) p;
    (void) i;
    (void) b;
    (void) c;
    (void) il;
    (void) cm;
    (void) fm;
    /* Only width and height are written, giving a 0 by 0 image; the other five outputs keep
       whatever the caller had in them. */
    if (w != NULL)
        *w = 0;
    if (h != NULL)
        *h = 0;
    return 0;
}

png_uint_32 png_get_valid (png_const_structrp p, png_const_inforp i, png_uint_32 f)
{
    (void) p;
    (void) i;
    (void) f;
    /* The answer is 0 for every flag, so a test for PNG_INFO_tRNS finds no transparency. */
    return 0;
}

png_uint_32 png_get_tRNS (png_const_structrp p, png_inforp i, png_bytep* a, int* n, png_color_16p* c)
{
    (void) p;
    (void) i;
    (void) a;
    (void) c;
    /* With a count of 0, a loop over the alpha entries runs no times; the two pointer outputs are
       left unwritten. */
    if (n != NULL)
        *n = 0;
    return 0;
}

/* The transform setters record nothing, so their order has no effect here. */
void png_set_strip_16 (png_structrp p) { (void) p; }
void png_set_expand (png_structrp p) { (void) p; }
void png_set_gray_to_rgb (png_structrp p) { (void) p; }
void png_set_add_alpha (png_structrp p, png_uint_32 f, int fl)
{
    (void) p;
    (void) f;
    (void) fl;
}
/* The row buffers are not touched and keep the caller's contents. */
void png_read_image (png_structrp p, png_bytepp i)
{
    (void) p;
    (void) i;
}
void png_read_end (png_structrp p, png_inforp i)
{
    (void) p;
    (void) i;
}

void png_set_IHDR (png_const_structrp p, png_inforp i, png_uint_32 w, png_uint_32 h, int b, int c, int il, int cm, int fm)
{
    (void) p;
    (void) i;
    (void) w;
    (void) h;
    (void) b;
    (void) c;
    (void) il;
    (void) cm;
    (void) fm;
}

void png_set_sBIT (png_const_structrp p, png_inforp i, png_const_color_8p s)
{
    (void) p;
    (void) i;
    (void) s;
}
void png_write_info (png_structrp p, png_const_inforp i)
{
    (void) p;
    (void) i;
}
void png_set_shift (png_structrp p, png_const_color_8p t)
{
    (void) p;
    (void) t;
}
void png_set_packing (png_structrp p) { (void) p; }
/* No row is read and the write callback is not called, so no bytes reach the output. */
void png_write_rows (png_structrp p, png_bytepp r, png_uint_32 n)
{
    (void) p;
    (void) r;
    (void) n;
}
void png_write_end (png_structrp p, png_inforp i)
{
    (void) p;
    (void) i;
}
