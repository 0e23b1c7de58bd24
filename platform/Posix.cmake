# Linux (and the BSDs): the system libraries JUCE's modules and the platform
# services use, through pkg-config; Debian strips JUCE's bundled zlib, libpng
# and libjpeg. PRIVATE: their headers are no layer's business above.
find_package (PkgConfig REQUIRED)
pkg_check_modules (QF_SYSTEM_LIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig x11 libpng libjpeg zlib)
target_link_libraries (qf_juce PRIVATE PkgConfig::QF_SYSTEM_LIBS ${CMAKE_DL_LIBS} pthread)
target_link_libraries (qf_platform PRIVATE PkgConfig::QF_SYSTEM_LIBS)
