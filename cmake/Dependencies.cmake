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
