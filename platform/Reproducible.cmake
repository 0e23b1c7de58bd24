# The same sources give the same executable, wherever and whenever they are
# built, so that anyone can rebuild a release and compare it with the shipped
# file (README, "Releasing"). Included before any target is made.

# No build folder's path inside: __FILE__ and the like name files relative to
# the checkout (".") and the build folder ("build"). The build folder's map
# comes last so that it wins for a build folder inside the checkout.
add_compile_options (
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
    "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")

# JUCE's compilation date (__DATE__, __TIME__ in juce_core, which the
# installer never shows) is fixed, not the clock's: the compiler reads
# SOURCE_DATE_EPOCH. Not the commit's time either: a build folder reused
# across commits would keep the date it first compiled juce_core with, and
# differ from a fresh build of the same commit. One given to the configure
# step wins (configure such a build folder afresh when it changes).
if (DEFINED ENV{SOURCE_DATE_EPOCH})
    set (QF_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else ()
    set (QF_SOURCE_DATE_EPOCH 0)
endif ()

# The variable goes to the compiler through its launcher, in front of any
# launcher given (the test command's ccache).
foreach (lang C CXX)
    set (CMAKE_${lang}_COMPILER_LAUNCHER
        "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${QF_SOURCE_DATE_EPOCH}" ${CMAKE_${lang}_COMPILER_LAUNCHER})
endforeach ()

# The launcher is no dependency of the compiled files: juce_core, the one that
# reads the date, is compiled again when it changes.
file (CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/generated/source_date_epoch" CONTENT "${QF_SOURCE_DATE_EPOCH}\n")
set_property (SOURCE "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp" APPEND PROPERTY
    OBJECT_DEPENDS "${PROJECT_BINARY_DIR}/generated/source_date_epoch")
