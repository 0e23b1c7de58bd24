# The executable's own resources on Windows: the manifest, the version block and
# the two icon groups, from the .rc that platform/windows/qf_installer.rc.in
# makes with the installer's name and version and the maker's name.

# juce_add_gui_app adds a generated resources.rc with a version block of its
# own; the executable carries ours alone.
get_target_property (qf_generated_dir qf_installer JUCE_GENERATED_SOURCES_DIRECTORY)
get_target_property (qf_installer_sources qf_installer SOURCES)
list (REMOVE_ITEM qf_installer_sources "${qf_generated_dir}/resources.rc")
set_property (TARGET qf_installer PROPERTY SOURCES ${qf_installer_sources})

set (QF_WINDOWS_RESOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/windows")
include ("${CMAKE_CURRENT_LIST_DIR}/WindowsResourceFile.cmake")
target_sources (qf_installer PRIVATE "${QF_GENERATED_DIR}/qf_installer.rc")

# Rebuild the resources when the files they embed change.
set_property (SOURCE "${QF_GENERATED_DIR}/qf_installer.rc" APPEND PROPERTY OBJECT_DEPENDS
    "${QF_WINDOWS_RESOURCE_DIR}/qf_installer.manifest"
    "${QF_WINDOWS_RESOURCE_DIR}/qf_installer.ico")
