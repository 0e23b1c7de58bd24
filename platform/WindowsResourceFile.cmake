# Writes the executable's .rc from platform/windows/qf_installer.rc.in into
# ${QF_GENERATED_DIR}. Needs no target, so tests/windows/test_version_block.sh
# runs it on its own (cmake -P) for makers' names the demo does not have.
# Reads PROJECT_NAME, PROJECT_VERSION(_MAJOR/_MINOR/_PATCH), QF_MAKER_NAME,
# QF_COPYRIGHT_LINE, QF_WINDOWS_RESOURCE_DIR and QF_GENERATED_DIR.

# A quote inside an .rc string is written twice; the file itself is UTF-8.
string (REPLACE "\"" "\"\"" QF_RC_MAKER_NAME "${QF_MAKER_NAME}")
string (REPLACE "\"" "\"\"" QF_RC_COPYRIGHT_LINE "${QF_COPYRIGHT_LINE}")
configure_file ("${QF_WINDOWS_RESOURCE_DIR}/qf_installer.rc.in" "${QF_GENERATED_DIR}/qf_installer.rc" @ONLY)
