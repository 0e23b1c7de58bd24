# The same sources give the same executable, wherever and whenever they are
# built, so that anyone can rebuild a release and compare it with the shipped
# file (README, "Releasing"). Included before any target is made.

# No build folder's path inside: __FILE__ and the like name files relative to
# the checkout (".") and the build folder ("build"). The build folder's map
# comes last so that it wins for a build folder inside the checkout.
add_compile_options (
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
    "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")

# JUCE's compilation date (__DATE__, __TIME__ in juce_core) is the commit's
# time, not the clock's: the compiler reads SOURCE_DATE_EPOCH. One given to
# the configure step wins; without git and without one, the epoch itself.
if (DEFINED ENV{SOURCE_DATE_EPOCH})
    set (QF_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else ()
    execute_process (COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE QF_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE qf_git_result ERROR_QUIET)
    if (NOT qf_git_result EQUAL 0 OR NOT QF_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
        set (QF_SOURCE_DATE_EPOCH 0)
    endif ()
endif ()

# The variable goes to the compiler through its launcher, in front of any
# launcher given (the test command's ccache).
foreach (lang C CXX)
    set (CMAKE_${lang}_COMPILER_LAUNCHER
        "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${QF_SOURCE_DATE_EPOCH}" ${CMAKE_${lang}_COMPILER_LAUNCHER})
endforeach ()
