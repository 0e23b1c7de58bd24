# Writes BinaryArchives.h and a BinaryArchive_<name>.cpp for each of the
# plug-in archives: the archives as
# BinaryData::<name>_zip and BinaryData::<name>_zipSize, as juceaide would
# name them, but with the bytes pulled in by the assembler's .incbin instead
# of a C++ array. The compiler then never parses the archive, so its memory
# and time do not grow with the archive's size.
#
#   cmake -DOUTPUT_DIR=<dir> -DNAMES=<name,name...> -D<name>=<path>... -P embed_archives.cmake
#
# The source carries each archive's SHA-256: .incbin reads a file the compiler
# cache cannot see, so a changed archive under the same path must change the
# source to be embedded again.

if (NOT OUTPUT_DIR OR NOT NAMES)
    message (FATAL_ERROR "embed_archives.cmake: OUTPUT_DIR and NAMES are needed")
endif ()

string (REPLACE "," ";" names "${NAMES}")

set (header "// Made by resources/embed_archives.cmake from the product's archives.\n#pragma once\n\nnamespace BinaryData\n{\n")

# Read-only data on both targets; ELF also gets the symbols' type and size,
# so tools that list symbols show the archives as objects of their real size.
# PE's assembler has no .previous: the compiler is in .text before top-level
# assembly, so that is where each block returns.
set (prologue
    "#if defined(_WIN32)\n"
    " #define QF_ARCHIVE_SECTION \".rdata,\\\"dr\\\"\"\n"
    " #define QF_ARCHIVE_TYPE(s)\n"
    " #define QF_ARCHIVE_SIZE(s)\n"
    " #define QF_ARCHIVE_END \"\\t.text\\n\"\n"
    "#else\n"
    " #define QF_ARCHIVE_SECTION \".rodata.qf_archives,\\\"a\\\"\"\n"
    " #define QF_ARCHIVE_TYPE(s) \"\\t.type \" s \", %object\\n\"\n"
    " #define QF_ARCHIVE_SIZE(s) \"\\t.size \" s \", . - \" s \"\\n\"\n"
    " #define QF_ARCHIVE_END \"\\t.previous\\n\"\n"
    "#endif\n\n")
string (REPLACE ";" "" prologue "${prologue}")

foreach (name IN LISTS names)
    set (path "${${name}}")

    if (NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" OR NOT EXISTS "${path}")
        message (FATAL_ERROR "embed_archives.cmake: no archive for ${name} at ${path}")
    endif ()
    file (SIZE "${path}" size)
    file (SHA256 "${path}" digest)

    # BinaryData's sizes are ints.
    if (size GREATER 2147483647)
        message (FATAL_ERROR "embed_archives.cmake: ${path} is larger than 2 GiB")
    endif ()

    # The path inside the assembler's string: backslashes and quotes escaped,
    # then escaped once more for the C++ string literal around it.
    string (REPLACE "\\" "\\\\" asm_path "${path}")
    string (REPLACE "\"" "\\\"" asm_path "${asm_path}")
    string (REPLACE "\\" "\\\\" cxx_path "${asm_path}")
    string (REPLACE "\"" "\\\"" cxx_path "${cxx_path}")

    set (symbol "qf_embedded_${name}")
    string (APPEND header "    extern const char* ${name};\n    const int ${name}Size = ${size};\n\n")
    string (CONCAT source
        "// ${path}\n"
        "// sha256 ${digest}\n"
        "__asm__ (\"\\t.section \" QF_ARCHIVE_SECTION \"\\n\"\n"
        "         \"\\t.balign 16\\n\"\n"
        "         \"\\t.globl ${symbol}\\n\"\n"
        "         QF_ARCHIVE_TYPE (\"${symbol}\")\n"
        "         \"${symbol}:\\n\"\n"
        "         \"\\t.incbin \\\"${cxx_path}\\\"\\n\"\n"
        "         \"\\t.byte 0\\n\" // a terminating zero, as BinaryData's arrays have\n"
        "         QF_ARCHIVE_SIZE (\"${symbol}\")\n"
        "         \"\\t.ascii \\\"sha256 ${digest}\\\"\\n\"\n"
        "         QF_ARCHIVE_END);\n"
        "extern \"C\" const char ${symbol}[] __asm__ (\"${symbol}\");\n"
        "const char* BinaryData::${name} = ${symbol};\n")

    # One source per archive: the assembler holds the whole archive while it
    # works, so its memory is the largest archive's size, not the product's.
    file (WRITE "${OUTPUT_DIR}/BinaryArchive_${name}.cpp"
        "// Made by resources/embed_archives.cmake from the product's archives.\n${prologue}#include \"BinaryArchives.h\"\n\n${source}")
endforeach ()

string (APPEND header "} // namespace BinaryData\n")


file (WRITE "${OUTPUT_DIR}/BinaryArchives.h" "${header}")
