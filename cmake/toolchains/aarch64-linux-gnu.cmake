# Cross build for 64-bit ARM (arm64, aarch64) on an x86-64 Debian 12 machine, with
# Debian's crossbuild-essential-arm64 and arm64 libraries installed beside the
# machine's own (multiarch; scripts/deps.sh cross installs them):
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
#         -DHALCYRA_HOST_TOOLS=<a native build folder>
# The programs the build runs (the framework's juceaide, the picture embedder, the LV2
# Turtle and .vstpreset generators) come from the build machine: juceaide from its
# JUCE package, the others from the native build HALCYRA_HOST_TOOLS names
# (cmake/HostTools.cmake). Test programs run under qemu-aarch64-static.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The arm64 libraries' pkg-config files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# JUCE is the build machine's package: its CMake files and module sources are the same
# for every architecture, and its juceaide must run here. Found by the build machine's
# multiarch folder, which the target's library architecture hides from find_package.
if(NOT JUCE_DIR)
    file(GLOB _halcyra_juce_dirs "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-*")
    if(_halcyra_juce_dirs)
        list(GET _halcyra_juce_dirs 0 _halcyra_juce_dir)
        set(JUCE_DIR "${_halcyra_juce_dir}" CACHE PATH "The build machine's JUCE package (its CMake folder)")
    endif()
endif()

# Test programs, gtest's test discovery and build steps of programs built here run
# under the emulator, with Debian's arm64 libraries from their multiarch folders.
find_program(HALCYRA_QEMU_AARCH64 qemu-aarch64-static)
if(HALCYRA_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${HALCYRA_QEMU_AARCH64}")
endif()
