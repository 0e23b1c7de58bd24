# Reads the format table, installer/core/PluginFormats.json, and generates its
# C++ form (PluginFormatTable.h and .cpp) into the generated folder. Sets, for
# the rest of the build:
#   QF_FORMATS_FILE          the table's path, handed to the scripts that read it
#   QF_FORMAT_WORDS          each format's command-line word, in table order
#   QF_FORMAT_<word>_ARCHIVE and QF_FORMAT_<word>_ICON   its embedded files' names
# A row the program could not use stops the configure, naming the row and field.
# Also runs on its own, for trying a table:
#   cmake -DQF_FORMATS_FILE=TABLE -DQF_GENERATED_DIR=DIR -P installer/core/PluginFormats.cmake

if (NOT QF_FORMATS_FILE)
    set (QF_FORMATS_FILE "${CMAKE_CURRENT_LIST_DIR}/PluginFormats.json")
endif ()
if (CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required (VERSION 3.22)
else ()
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QF_FORMATS_FILE}")
endif ()
file (READ "${QF_FORMATS_FILE}" qf_formats_json)

string (JSON qf_format_count ERROR_VARIABLE qf_formats_error LENGTH "${qf_formats_json}" formats)
if (qf_formats_error OR qf_format_count LESS 1)
    message (FATAL_ERROR "qf_installer: ${QF_FORMATS_FILE} holds no list \"formats\" (${qf_formats_error})")
endif ()

if (WIN32)
    set (qf_format_platform windows)
elseif (APPLE)
    set (qf_format_platform mac)
else ()
    set (qf_format_platform linux)
endif ()

# The texts go into C++ string literals and file names as they are.
function (qf_format_field out row field)
    string (JSON value ERROR_VARIABLE error GET "${qf_formats_json}" formats ${row} ${field} ${ARGN})
    if (error)
        message (FATAL_ERROR "qf_installer: ${QF_FORMATS_FILE}: format ${row} has no ${field} ${ARGN}")
    endif ()
    if (value MATCHES "[\"\\\\]|[\r\n]")
        message (FATAL_ERROR "qf_installer: ${QF_FORMATS_FILE}: format ${row}'s ${field} \"${value}\" holds a quote, a backslash or a line end")
    endif ()
    set (${out} "${value}" PARENT_SCOPE)
endfunction ()

# A resource file's identifier in BinaryData, as the bundle tool makes it
# (icon_vst3.svg -> icon_vst3_svg).
function (qf_resource_identifier out file)
    string (REPLACE "." "_" identifier "${file}")
    string (REGEX REPLACE "[^A-Za-z0-9_]" "" identifier "${identifier}")
    set (${out} "${identifier}" PARENT_SCOPE)
endfunction ()

set (QF_FORMAT_WORDS "")
set (qf_format_names "")
set (qf_format_enumerators "")
set (qf_format_definitions "")
set (qf_format_files "")
math (EXPR qf_format_last "${qf_format_count} - 1")

foreach (row RANGE ${qf_format_last})
    foreach (field name settingsKey settingsPosition extension bundle versionFolder word archive icon)
        qf_format_field (qf_${field} ${row} ${field})
    endforeach ()
    qf_format_field (qf_default_folder ${row} defaultFolder ${qf_format_platform})

    set (where "${QF_FORMATS_FILE}: format ${row} (${qf_name})")
    if (NOT qf_name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message (FATAL_ERROR "qf_installer: ${where}: the name must be letters, digits and '_' (it names the C++ enumerator)")
    endif ()
    if (NOT qf_word MATCHES "^[a-z0-9]+$" OR qf_word STREQUAL "all")
        message (FATAL_ERROR "qf_installer: ${where}: the word \"${qf_word}\" must be lower-case letters and digits, and not \"all\"")
    endif ()
    if (NOT qf_extension MATCHES "^\\.[A-Za-z0-9]+$")
        message (FATAL_ERROR "qf_installer: ${where}: the extension \"${qf_extension}\" must be a dot and letters or digits")
    endif ()
    if (NOT qf_settingsPosition MATCHES "^[0-9]+$" OR qf_settingsPosition GREATER qf_format_last)
        message (FATAL_ERROR "qf_installer: ${where}: settingsPosition must be a number from 0 to ${qf_format_last}")
    endif ()
    if (qf_bundle STREQUAL "file")
        if (NOT qf_versionFolder STREQUAL "")
            message (FATAL_ERROR "qf_installer: ${where}: a single-file bundle has no versionFolder")
        endif ()
        set (qf_version_prefix "")
    elseif (qf_bundle STREQUAL "folder")
        if (NOT qf_versionFolder MATCHES "^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*$")
            message (FATAL_ERROR "qf_installer: ${where}: a folder bundle needs the versionFolder of its plug-in file, e.g. Contents/x64")
        endif ()
        set (qf_version_prefix "${qf_versionFolder}/")
    else ()
        message (FATAL_ERROR "qf_installer: ${where}: bundle must be \"folder\" or \"file\", not \"${qf_bundle}\"")
    endif ()
    foreach (unique name word settingsKey settingsPosition archive)
        if ("${qf_${unique}}" IN_LIST qf_format_seen_${unique})
            message (FATAL_ERROR "qf_installer: ${where}: another format has the ${unique} \"${qf_${unique}}\"")
        endif ()
        list (APPEND qf_format_seen_${unique} "${qf_${unique}}")
    endforeach ()

    list (APPEND QF_FORMAT_WORDS "${qf_word}")
    list (APPEND qf_format_names "${qf_name}")
    set (QF_FORMAT_${qf_word}_ARCHIVE "${qf_archive}")
    set (QF_FORMAT_${qf_word}_ICON "${qf_icon}")
    set (qf_settings_row_${qf_settingsPosition} ${row})

    string (APPEND qf_format_enumerators "    ${qf_name} = ${row},\n")
    string (APPEND qf_format_definitions
        "    { \"${qf_name}\", \"${qf_settingsKey}\", \"${qf_extension}\", \"${qf_version_prefix}\", \"${qf_word}\", \"${qf_default_folder}\" },\n")
    qf_resource_identifier (qf_archive_id "${qf_archive}")
    qf_resource_identifier (qf_icon_id "${qf_icon}")
    string (APPEND qf_format_files
        "        { BinaryData::${qf_archive_id}, BinaryData::${qf_archive_id}Size, BinaryData::${qf_icon_id}, BinaryData::${qf_icon_id}Size },\n")
endforeach ()

# The settings file's attributes, in their positions (the file's order predates
# the table's, and other installers write it the same way).
set (qf_format_settings_order "")
foreach (position RANGE ${qf_format_last})
    string (APPEND qf_format_settings_order " ${qf_settings_row_${position}},")
endforeach ()

set (QF_FORMAT_COUNT ${qf_format_count})
set (QF_FORMAT_ENUMERATORS "${qf_format_enumerators}")
set (QF_FORMAT_DEFINITIONS "${qf_format_definitions}")
set (QF_FORMAT_SETTINGS_ORDER "${qf_format_settings_order}")
set (QF_FORMAT_FILES "${qf_format_files}")
configure_file ("${CMAKE_CURRENT_LIST_DIR}/PluginFormatTable.h.in" "${QF_GENERATED_DIR}/installer/core/PluginFormatTable.h" @ONLY)
configure_file ("${CMAKE_CURRENT_LIST_DIR}/PluginFormatTable.cpp.in" "${QF_GENERATED_DIR}/installer/core/PluginFormatTable.cpp" @ONLY)
configure_file ("${CMAKE_CURRENT_LIST_DIR}/../../resources/EmbeddedFormatFiles.h.in" "${QF_GENERATED_DIR}/resources/EmbeddedFormatFiles.h" @ONLY)
