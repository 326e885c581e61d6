# The standalone program: the plug-in as a JACK client (plugin/formats/jack), with the
# editor in a window of its own or headless, and its offline renderer `halcyra render`
# (plugin/formats/render), built on the same shared code as the three plug-in editions.
# Included after plugin/ (halcyra_formats).
#
# libjack comes from Debian's libjack-jackd2-dev; at run time PipeWire's JACK library
# serves the same calls (pw-jack).
if(CMAKE_CROSSCOMPILING)
    # The target's libjack (libjack-jackd2-0:arm64) without its -dev package, which
    # cannot be installed beside the build machine's (scripts/deps.sh says why); the
    # headers are the same for every architecture: the build machine's serve.
    find_path(_halcyra_jack_include jack/jack.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    find_library(_halcyra_jack_library NAMES jack libjack.so.0
        PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT _halcyra_jack_include OR NOT _halcyra_jack_library)
        message(FATAL_ERROR "JACK for ${CMAKE_LIBRARY_ARCHITECTURE} was not found (jack/jack.h from libjack-jackd2-dev, "
                            "libjack.so.0 from libjack-jackd2-0:arm64): scripts/deps.sh package cross installs them")
    endif()
    add_library(halcyra_jack_library INTERFACE)
    target_include_directories(halcyra_jack_library SYSTEM INTERFACE "${_halcyra_jack_include}")
    target_link_libraries(halcyra_jack_library INTERFACE "${_halcyra_jack_library}")
    add_library(PkgConfig::HALCYRA_JACK ALIAS halcyra_jack_library)
else()
    pkg_check_modules(HALCYRA_JACK REQUIRED IMPORTED_TARGET jack)
endif()

# libsndfile, for `halcyra render` (libsndfile1-dev). In a cross build, like JACK: the
# target's library (libsndfile1:arm64, co-installable) with the build machine's header
# (the same for every architecture), since libsndfile1-dev:arm64 would bring
# pkg-config:arm64 with it.
if(CMAKE_CROSSCOMPILING)
    find_path(_halcyra_sndfile_include sndfile.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    find_library(_halcyra_sndfile_library NAMES sndfile libsndfile.so.1
        PATHS "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT _halcyra_sndfile_include OR NOT _halcyra_sndfile_library)
        message(FATAL_ERROR "libsndfile for ${CMAKE_LIBRARY_ARCHITECTURE} was not found (sndfile.h from libsndfile1-dev, "
                            "libsndfile.so.1 from libsndfile1:arm64): scripts/deps.sh package cross installs them")
    endif()
    add_library(halcyra_sndfile_library INTERFACE)
    target_include_directories(halcyra_sndfile_library SYSTEM INTERFACE "${_halcyra_sndfile_include}")
    target_link_libraries(halcyra_sndfile_library INTERFACE "${_halcyra_sndfile_library}")
    add_library(PkgConfig::HALCYRA_SNDFILE ALIAS halcyra_sndfile_library)
else()
    pkg_check_modules(HALCYRA_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
endif()

# What the program is made of, as a library the tests link too.
add_library(halcyra_standalone STATIC
    plugin/formats/jack/CommandLine.cpp
    plugin/formats/jack/CommandLine.h
    plugin/formats/jack/JackClient.cpp
    plugin/formats/jack/JackClient.h
    plugin/formats/jack/RememberedSettings.cpp
    plugin/formats/jack/RememberedSettings.h
    plugin/formats/jack/StandaloneEngine.cpp
    plugin/formats/jack/StandaloneEngine.h
    plugin/formats/jack/StandaloneWindow.cpp
    plugin/formats/jack/StandaloneWindow.h
    plugin/formats/render/BatchRender.cpp
    plugin/formats/render/BatchRender.h
    plugin/formats/render/ParameterSettings.cpp
    plugin/formats/render/ParameterSettings.h
    plugin/formats/render/RenderCommand.cpp
    plugin/formats/render/RenderCommand.h
    plugin/formats/render/SoundFileRender.cpp
    plugin/formats/render/SoundFileRender.h)
target_link_libraries(halcyra_standalone PUBLIC halcyra_formats PkgConfig::HALCYRA_JACK PkgConfig::HALCYRA_SNDFILE)
set_target_properties(halcyra_standalone PROPERTIES HALCYRA_SHIPPED ON)
halcyra_warn_own_sources(halcyra_standalone)

add_executable(Halcyra_Standalone plugin/formats/jack/JackMain.cpp)
target_link_libraries(Halcyra_Standalone PRIVATE halcyra_standalone)
set_target_properties(Halcyra_Standalone PROPERTIES
    HALCYRA_SHIPPED ON
    OUTPUT_NAME halcyra
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Halcyra_artefacts/$<CONFIG>/Standalone")
halcyra_warn_own_sources(Halcyra_Standalone)
