# Signs qf_installer.exe after linking with the maker's code-signing
# certificate, so that Windows names the maker in its elevation prompt instead
# of "Unknown publisher". The password is read from the environment at build
# time (QF_SIGN_PASSWORD) and handed to osslsigncode through a pipe: it is in
# no cache, file, logged command line or build log.

set (QF_SIGN_PKCS12 "" CACHE FILEPATH
    "The maker's code-signing certificate and key, a PKCS#12 file outside the repository, to sign qf_installer.exe with; its password comes from the environment variable QF_SIGN_PASSWORD when building (empty: unsigned)")
set (QF_SIGN_TIMESTAMP_URL "" CACHE STRING
    "An RFC 3161 time-stamp server for the signature, so that it stays valid after the certificate expires (empty: none)")

set (qf_exe "$<TARGET_FILE:qf_installer>")

# First, signed or not, the executable gets the padding and checksum that
# signing gives it, so that a signed release with its signature removed is the
# unsigned build's file.
add_custom_command (TARGET qf_installer POST_BUILD
    COMMAND "${QF_PYTHON3}" "${CMAKE_CURRENT_LIST_DIR}/windows/finish_executable.py" "${qf_exe}"
    VERBATIM)

if (NOT QF_SIGN_PKCS12)
    add_custom_command (TARGET qf_installer POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E echo "qf_installer: ${qf_exe} is unsigned (no QF_SIGN_PKCS12)"
        VERBATIM)
    return ()
endif ()

get_filename_component (qf_sign_pkcs12 "${QF_SIGN_PKCS12}" ABSOLUTE BASE_DIR "${CMAKE_BINARY_DIR}")
if (NOT EXISTS "${qf_sign_pkcs12}")
    message (FATAL_ERROR "qf_installer: the certificate QF_SIGN_PKCS12=${qf_sign_pkcs12} does not exist")
endif ()
# A key inside the checkout is one "git add" away from being published.
file (RELATIVE_PATH qf_sign_relative "${PROJECT_SOURCE_DIR}" "${qf_sign_pkcs12}")
if (NOT qf_sign_relative MATCHES "^\\.\\./")
    message (FATAL_ERROR "qf_installer: the certificate ${qf_sign_pkcs12} is inside the repository; keep it outside")
endif ()

find_program (QF_OSSLSIGNCODE osslsigncode REQUIRED)

# The product as the signature's description shows it ("_" as a space), and its page.
string (REPLACE "_" " " qf_sign_description "${QF_PRODUCT_NAME} ${QF_PRODUCT_VERSION}")

add_custom_command (TARGET qf_installer POST_BUILD
    COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/windows/sign_executable.sh"
        "${QF_OSSLSIGNCODE}" "${qf_sign_pkcs12}" "${qf_sign_description}" "${QF_PRODUCT_PAGE_URL}"
        "${QF_SIGN_TIMESTAMP_URL}" "${qf_exe}"
    VERBATIM)

# A renewed certificate under the same name signs again.
set_property (TARGET qf_installer APPEND PROPERTY LINK_DEPENDS "${qf_sign_pkcs12}")
