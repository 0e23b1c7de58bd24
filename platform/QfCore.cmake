# qf_core: the program's code and JUCE's modules, compiled once. The modules are
# linked PRIVATE so their sources build here alone; their include paths and
# definitions are passed on to the app, the tests and the benchmarks.

file (GLOB QF_CORE_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/app/*.cpp"
    "${PROJECT_SOURCE_DIR}/theme/*.cpp"
    "${PROJECT_SOURCE_DIR}/installer/*.cpp"
    "${PROJECT_SOURCE_DIR}/settings/*.cpp"
    "${PROJECT_SOURCE_DIR}/panels/*.cpp"
    "${PROJECT_SOURCE_DIR}/platform/*.cpp")

# The entry point belongs to the app alone.
list (FILTER QF_CORE_SOURCES EXCLUDE REGEX "/app/Main\\.cpp$")

# One implementation per platform service, chosen here: *_windows.cpp on Windows,
# *_linux.cpp on Linux, *_mac.cpp on macOS, and *_pe.cpp (the own reader of
# Windows version resources) everywhere but Windows.
if (WIN32)
    list (FILTER QF_CORE_SOURCES EXCLUDE REGEX "_(linux|mac|pe)\\.cpp$")
elseif (APPLE)
    list (FILTER QF_CORE_SOURCES EXCLUDE REGEX "_(linux|windows)\\.cpp$")
else ()
    list (FILTER QF_CORE_SOURCES EXCLUDE REGEX "_(mac|windows)\\.cpp$")
endif ()

add_library (qf_core STATIC ${QF_CORE_SOURCES})

target_include_directories (qf_core PUBLIC "${PROJECT_SOURCE_DIR}")

target_compile_definitions (qf_core PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_APPLICATION_NAME_STRING="qf_installer"
    JUCE_APPLICATION_VERSION_STRING="1.3.0")

target_link_libraries (qf_core
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
    PUBLIC
        qf_resources
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Hand the modules' include paths and definitions on to everything that links qf_core.
set_target_properties (qf_core PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:qf_core,INCLUDE_DIRECTORIES>"
    INTERFACE_COMPILE_DEFINITIONS "$<TARGET_PROPERTY:qf_core,COMPILE_DEFINITIONS>")

if (WIN32)
    include ("${CMAKE_CURRENT_LIST_DIR}/QfCoreWindows.cmake" OPTIONAL)
else ()
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (QF_SYSTEM_LIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig x11 libpng libjpeg zlib)
    target_link_libraries (qf_core PUBLIC PkgConfig::QF_SYSTEM_LIBS ${CMAKE_DL_LIBS} pthread)
endif ()

# GCC 12 reports a false dangling-pointer warning inside JUCE's ListenerList,
# inlined into JUCE's own module sources.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options (qf_core PUBLIC -Wno-dangling-pointer)
endif ()

# A sanitizer build (tools/test-reliability.sh): AddressSanitizer and
# UndefinedBehaviorSanitizer over qf_core and everything that links it.
option (QF_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if (QF_SANITIZE)
    target_compile_options (qf_core PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options (qf_core PUBLIC -fsanitize=address,undefined)
endif ()
