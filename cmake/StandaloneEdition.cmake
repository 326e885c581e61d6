# The standalone program: the plug-in as a JACK client (plugin/formats/jack), with the
# editor in a window of its own or headless, built on the same shared code as the three
# plug-in editions. Included after plugin/ (halcyra_formats).
#
# libjack comes from Debian's libjack-jackd2-dev; at run time PipeWire's JACK library
# serves the same calls (pw-jack).
pkg_check_modules(HALCYRA_JACK REQUIRED IMPORTED_TARGET jack)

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
    plugin/formats/jack/StandaloneWindow.h)
target_link_libraries(halcyra_standalone PUBLIC halcyra_formats PkgConfig::HALCYRA_JACK)
set_target_properties(halcyra_standalone PROPERTIES HALCYRA_SHIPPED ON)
halcyra_warn_own_sources(halcyra_standalone)

add_executable(Halcyra_Standalone plugin/formats/jack/JackMain.cpp)
target_link_libraries(Halcyra_Standalone PRIVATE halcyra_standalone)
set_target_properties(Halcyra_Standalone PROPERTIES
    HALCYRA_SHIPPED ON
    OUTPUT_NAME halcyra
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Halcyra_artefacts/$<CONFIG>/Standalone")
halcyra_warn_own_sources(Halcyra_Standalone)
