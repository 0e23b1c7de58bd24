# The licence agreement: the product's plain-text licence file turned into the
# C++ constant LicenceText::text, so that a maker edits text, never code.
# A change to the file configures the build again by itself.
set (qf_licence_file "${QF_PRODUCT_FILES_DIR}/${QF_LICENCE_FILE}")

if (NOT EXISTS "${qf_licence_file}")
    message (FATAL_ERROR "qf_installer: no licence text at ${qf_licence_file} (QF_LICENCE_FILE in the product description)")
endif ()

set_property (DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${qf_licence_file}")
file (READ "${qf_licence_file}" qf_licence)

# LF line breaks, and none at the end: an editor's closing line break is not
# part of the text.
string (REPLACE "\r\n" "\n" qf_licence "${qf_licence}")
string (REGEX REPLACE "\n$" "" qf_licence "${qf_licence}")

if (qf_licence STREQUAL "")
    message (FATAL_ERROR "qf_installer: the licence text ${qf_licence_file} is empty")
endif ()

# One C string literal per line of text. "?" is escaped so that no "??x"
# sequence can read as a trigraph.
string (REPLACE "\\" "\\\\" qf_licence "${qf_licence}")
string (REPLACE "\"" "\\\"" qf_licence "${qf_licence}")
string (REPLACE "?" "\\?" qf_licence "${qf_licence}")
string (REPLACE "\t" "\\t" qf_licence "${qf_licence}")
string (REPLACE "\r" "\\r" qf_licence "${qf_licence}")
string (REPLACE "\n" "\\n\"\n    \"" qf_licence "${qf_licence}")
set (QF_LICENCE_LITERAL "    \"${qf_licence}\"")

configure_file ("${CMAKE_CURRENT_LIST_DIR}/LicenceText.cpp.in" "${QF_GENERATED_DIR}/panels/LicenceText.cpp" @ONLY)
