# The executable's own resources on Windows: the manifest, the version block and
# the two icon groups, all from platform/windows/qf_installer.rc. Elsewhere this
# file adds nothing.
if (NOT WIN32)
    return ()
endif ()

# juce_add_gui_app adds a generated resources.rc with a version block of its
# own; the executable carries ours alone.
get_target_property (qf_installer_sources qf_installer SOURCES)
list (FILTER qf_installer_sources EXCLUDE REGEX "/resources\\.rc$")
set_property (TARGET qf_installer PROPERTY SOURCES ${qf_installer_sources})

set (QF_WINDOWS_RESOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/windows")
target_sources (qf_installer PRIVATE "${QF_WINDOWS_RESOURCE_DIR}/qf_installer.rc")

# Rebuild the resources when the files they embed change.
set_property (SOURCE "${QF_WINDOWS_RESOURCE_DIR}/qf_installer.rc" APPEND PROPERTY OBJECT_DEPENDS
    "${QF_WINDOWS_RESOURCE_DIR}/qf_installer.manifest"
    "${QF_WINDOWS_RESOURCE_DIR}/qf_installer.ico")
