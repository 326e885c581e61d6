# The framework's modules, compiled once per build folder.
#
# A JUCE module is an interface library whose sources are compiled into every target
# that links it. Two programs of this build link the framework: the plug-in's shared
# code and the host test program, which then compiled every module twice, the largest
# (juce_gui_basics) taking minutes under the sanitizers. Here every module but
# juce_audio_processors is compiled once, into halcyra_juce, with exactly the settings
# the shared code compiles its units with (the plug-in's definitions, include folders,
# optimisation and link-time flags), so the plug-in is made of the same code as
# before; the shared code and the host link it. juce_audio_processors stays with its
# users: the plug-in compiles it as a plug-in, the host with plug-in hosting on.
#
# The list holds what the shipped binaries are built on and nothing more: no edition
# and not the program calls juce_audio_devices or juce_audio_utils (the program talks
# to JACK and libsndfile itself), and only the host test program reads and writes WAV
# files (juce_audio_formats, compiled into that program alone). A module listed here
# costs its compile time in every build folder, the sanitizer and cross builds
# included, whether or not anything calls it.
#
# Whatever links these modules must be compiled with the settings that shape their
# headers as halcyra_juce is (no modal loops, strict reference-counted pointers); the
# host's CMakeLists says so where it sets them.
#
# Included after juce_add_plugin made the shared-code target `Halcyra`.

set(HALCYRA_JUCE_SHARED_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_audio_basics)

add_library(halcyra_juce STATIC)
foreach(module IN LISTS HALCYRA_JUCE_SHARED_MODULES)
    get_target_property(units ${module} INTERFACE_JUCE_MODULE_SOURCES)
    target_sources(halcyra_juce PRIVATE ${units})
    # Headers, settings and libraries still reach whoever links the module; its
    # units no longer do.
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
    # Their link libraries (X11 headers' pkg-config, ALSA, FLAC and the like).
    target_link_libraries(halcyra_juce PRIVATE juce::${module})
endforeach()

# The shared code's own settings, as its units get them.
target_compile_definitions(halcyra_juce PRIVATE $<TARGET_PROPERTY:Halcyra,COMPILE_DEFINITIONS>)
target_include_directories(halcyra_juce PRIVATE $<TARGET_PROPERTY:Halcyra,INCLUDE_DIRECTORIES>)
target_link_libraries(halcyra_juce
    PRIVATE juce::juce_recommended_config_flags PkgConfig::HALCYRA_IMAGE_LIBS
    # Also what links it: machine code only, unless it ships.
    PUBLIC halcyra_lto)
set_target_properties(halcyra_juce PROPERTIES
    HALCYRA_SHIPPED ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# The framework's module units, as every target that compiles some of them sees them:
# each includes its module on its own terms, so none takes a target's precompiled
# header. And the checking builds (HALCYRA_SANITIZE) compile most of them without
# optimisation. Under AddressSanitizer and UndefinedBehaviorSanitizer the optimiser
# takes most of their compile time (juce_gui_basics: about 105 s at -O0, 290 s at
# -O2; the host's juce_audio_processors 50 s and 170 s), and the sanitizers check every
# access and operation at any level. Two modules keep the build type's level, for the
# time the tests and fuzzers spend in them: juce_graphics, whose software renderer
# paints every window the tests open (unoptimised, the sanitize stage's tests took
# 262 s on two cores instead of 60), and juce_core, whose XML reader the fuzzers run
# millions of times. The plug-in's own code keeps it too.
#
# HALCYRA_FRAMEWORK_OPTIMISATION (e.g. -O1) sets the level of every module unit of a
# build that checks code without shipping it: scripts/test.sh arm64, whose cross build
# compiles the modules (for the editions' editor code) but whose tests under the
# emulator spend their time in the plug-in's own code, which keeps the build type's
# level (the DSP above all, compared bit for bit with x86-64's). The modules of windows
# and painting (juce_graphics, juce_gui_basics, juce_gui_extra), which no test of such
# a build runs, are not optimised at all there: at -O1 the cross compiler took half as
# long again over them (53 s of a core instead of 35; juce_gui_basics 35 s instead of
# 22), for nothing. The others stay at the given level: unoptimised, the state tests, which
# run juce_core's XML reader and the processor's value tree, took four times as long
# under the emulator. Unset, as for every build that ships, the modules have the build
# type's level.
#
# Source properties belong to the folder the target was made in: call this once for a
# target of each folder that compiles module units (the shared code, the host), and
# with the path of a module unit the build writes itself (the mended VST3 wrapper,
# cmake/Vst3Client.cmake) for that unit alone.
set(HALCYRA_FRAMEWORK_OPTIMISATION "" CACHE STRING "The framework modules' optimisation flag in a check build (empty: the build type's)")
file(GLOB HALCYRA_JUCE_MODULE_UNITS "${JUCE_MODULES_DIR}/*/juce_*.cpp")
function(halcyra_framework_unit_properties target)
    set(units ${ARGN})
    if(NOT units)
        set(units ${HALCYRA_JUCE_MODULE_UNITS})
    endif()
    set_source_files_properties(${units} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(HALCYRA_FRAMEWORK_OPTIMISATION)
        set(windows ${units})
        list(FILTER windows INCLUDE REGEX "/juce_(graphics|gui_basics|gui_extra)/")
        list(FILTER units EXCLUDE REGEX "/juce_(graphics|gui_basics|gui_extra)/")
        set_source_files_properties(${units} TARGET_DIRECTORY ${target}
            PROPERTIES COMPILE_OPTIONS ${HALCYRA_FRAMEWORK_OPTIMISATION})
        if(windows)
            set_source_files_properties(${windows} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -O0)
        endif()
    elseif(HALCYRA_SANITIZE)
        set(unoptimised ${units})
        list(FILTER unoptimised EXCLUDE REGEX "/(juce_core|juce_graphics)/")
        set_source_files_properties(${unoptimised} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -O0)
    endif()
endfunction()
halcyra_framework_unit_properties(Halcyra)
