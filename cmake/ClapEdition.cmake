# The CLAP edition: the project's own CLAP client (plugin/formats/clap) around the same
# shared code as the other two editions, one library with the plug-in and its X11
# editor, Halcyra.clap (a CLAP plug-in on Linux is a single file). Included after
# plugin/ (halcyra_formats).
#
# The CLAP 1.x headers are only needed to build: Debian ships them in dpf-source, under
# /usr/share/dpf/distrho/src/clap. HALCYRA_CLAP_INCLUDE_DIR names the folder that holds
# clap/entry.h, for headers anywhere else.

set(HALCYRA_CLAP_INCLUDE_DIR "" CACHE PATH "Folder holding the CLAP 1.x headers (clap/entry.h); empty: search for them")
if(HALCYRA_CLAP_INCLUDE_DIR)
    set(_halcyra_clap_headers "${HALCYRA_CLAP_INCLUDE_DIR}")
else()
    find_path(_halcyra_clap_headers_found NAMES clap/entry.h clap/version.h
        HINTS /usr/share/dpf/distrho/src
        DOC "Folder holding the CLAP headers")
    set(_halcyra_clap_headers "${_halcyra_clap_headers_found}")
endif()
if(NOT _halcyra_clap_headers OR NOT EXISTS "${_halcyra_clap_headers}/clap/entry.h"
   OR NOT EXISTS "${_halcyra_clap_headers}/clap/version.h")
    message(FATAL_ERROR "The CLAP headers were not found (clap/entry.h). Install Debian's package dpf-source "
                        "(scripts/deps.sh build does), or give their folder with -DHALCYRA_CLAP_INCLUDE_DIR=...")
endif()
file(STRINGS "${_halcyra_clap_headers}/clap/version.h" _halcyra_clap_major
    REGEX "^#define CLAP_VERSION_MAJOR ")
string(REGEX MATCH "([0-9]+)\\)?[ \t]*$" _ "${_halcyra_clap_major}")
if(NOT CMAKE_MATCH_1 STREQUAL "1")
    message(FATAL_ERROR "The CLAP headers in ${_halcyra_clap_headers} are not of CLAP 1.x "
                        "(CLAP_VERSION_MAJOR: '${_halcyra_clap_major}'); Debian's dpf-source has CLAP 1.1")
endif()
message(STATUS "CLAP headers: ${_halcyra_clap_headers}")

add_library(halcyra_clap_headers INTERFACE)
# As system headers: their own code is not held to the project's warnings.
target_include_directories(halcyra_clap_headers SYSTEM INTERFACE "${_halcyra_clap_headers}")

add_library(Halcyra_CLAP MODULE
    plugin/formats/clap/Clap12.h
    plugin/formats/clap/ClapEntry.cpp
    plugin/formats/clap/ClapGui.cpp
    plugin/formats/clap/ClapGui.h
    plugin/formats/clap/ClapHeaders.h
    plugin/formats/clap/ClapPlugin.cpp
    plugin/formats/clap/ClapPlugin.h
    plugin/formats/clap/ClapPresetDiscovery.cpp
    plugin/formats/clap/ClapPresetDiscovery.h
    plugin/formats/clap/ClapRemoteControls.cpp
    plugin/formats/clap/ClapRemoteControls.h
    plugin/formats/clap/ClapSleep.h)
target_link_libraries(Halcyra_CLAP PRIVATE halcyra_formats halcyra_clap_headers)
target_compile_definitions(Halcyra_CLAP PRIVATE HALCYRA_CLAP_ID="${HALCYRA_CLAP_ID}")
set_target_properties(Halcyra_CLAP PROPERTIES
    HALCYRA_SHIPPED ON
    OUTPUT_NAME Halcyra
    PREFIX ""
    SUFFIX .clap
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Halcyra_artefacts/$<CONFIG>/CLAP"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_link_options(Halcyra_CLAP PRIVATE
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/plugin/formats/clap/exports.map"
    "LINKER:--no-undefined")
set_property(TARGET Halcyra_CLAP APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/plugin/formats/clap/exports.map")
halcyra_warn_own_sources(Halcyra_CLAP)
halcyra_reuse_plugin_headers(Halcyra_CLAP)
