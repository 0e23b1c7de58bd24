/* JUCE's PNG loader includes this after png.h; everything it needs is there. */
#ifndef QF_MINGW_PNGCONF_H
#define QF_MINGW_PNGCONF_H
#endif
