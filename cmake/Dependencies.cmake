# Every dependency is a Debian package (scripts/deps.sh installs them).
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

if(HALCYRA_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(HALCYRA_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()

# Debian's JUCE does not compile libpng, libjpeg, FLAC or Vorbis in; they come from
# the system. Anything that builds juce_graphics (PNG and JPEG decoding) links these.
pkg_check_modules(HALCYRA_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)

# The framework's module headers for code that uses only their inline parts (the DSP
# library's smoothers): include path and the module settings, no module sources. The
# programs that link such code also link the plug-in's shared code, which compiles the
# modules once.
add_library(halcyra_juce_headers INTERFACE)
target_include_directories(halcyra_juce_headers INTERFACE ${JUCE_MODULES_DIR})
target_compile_definitions(halcyra_juce_headers INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1)
