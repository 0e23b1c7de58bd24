# The Windows side of JUCE's modules and the layers, for the mingw-w64 cross
# build (included by the top-level CMakeLists.txt when WIN32).

# mingw has no DirectWrite headers JUCE can use: fonts go through GDI.
target_compile_definitions (qf_juce PUBLIC JUCE_USE_DIRECTWRITE=0)

# JUCE's image loaders include <png.h> and <jpeglib.h>, which no mingw-w64
# package provides. The installer decodes no raster image, so these folders'
# declarations and stand-ins, which never decode anything, take their place.
# PRIVATE: only JUCE's module sources, compiled here, include them.
target_include_directories (qf_juce PRIVATE "${CMAKE_CURRENT_LIST_DIR}/mingw")
target_sources (qf_juce PRIVATE
    "${CMAKE_CURRENT_LIST_DIR}/mingw/png_standin.c"
    "${CMAKE_CURRENT_LIST_DIR}/mingw/jpeg_standin.c")

# The static zlib, not its import library: the executable ships no DLLs.
find_library (QF_MINGW_ZLIB NAMES libz.a REQUIRED)

# The system libraries JUCE's Windows code calls (MSVC finds them through
# #pragma comment (lib), which mingw ignores).
target_link_libraries (qf_juce PUBLIC
    "${QF_MINGW_ZLIB}"
    version winmm ws2_32 wininet shlwapi imm32 comdlg32 comctl32
    ole32 oleaut32 uuid rpcrt4 gdi32 user32 shell32 advapi32 dwmapi
    iphlpapi crypt32 setupapi)

# One self-contained executable: a Windows machine (or Wine) has no mingw
# runtime DLLs, so libgcc, libstdc++ and winpthread are linked in.
target_link_options (qf_juce PUBLIC -static -static-libgcc -static-libstdc++)

# Big object files from JUCE's module sources exceed COFF's section limit.
target_compile_options (qf_juce PUBLIC $<$<COMPILE_LANGUAGE:CXX>:-Wa,-mbig-obj>)

# JUCE's module sources are most of the cross build's compile time; at -O1
# (after JUCE's Release -O3, so it wins) they build in about half of it, and
# nothing the installer does is bound by their speed: one window, painted on
# change, and archives inflated by zlib.
foreach (module IN ITEMS juce_core juce_events juce_data_structures juce_graphics juce_gui_basics)
    set_source_files_properties ("${JUCE_MODULES_DIR}/${module}/${module}.cpp" PROPERTIES COMPILE_OPTIONS -O1)
endforeach ()

# No link time in the executable's header: two builds of one commit are the
# same bytes (platform/Reproducible.cmake does the rest).
target_link_options (qf_juce PUBLIC -Wl,--no-insert-timestamp)

# Sections laid out in the file on page boundaries, as they are in memory:
# Wine then maps the image (and its embedded archives) page by page as they
# are touched, instead of reading the whole file in at start (with the
# default 0x200 a --list of a 450 MB product read all of it).
target_link_options (qf_juce PUBLIC -Wl,--file-alignment=0x1000 -Wl,--section-alignment=0x1000)
