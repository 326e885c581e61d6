# The LV2 edition: the project's own LV2 client (plugin/formats/lv2) around the same
# shared code as the VST3 edition, one library with the plug-in and its X11 editor,
# and the bundle's Turtle files, which a program of the build writes from the
# parameter table and the factory presets. Included after plugin/ (halcyra_formats).

pkg_check_modules(HALCYRA_LV2_HEADERS REQUIRED IMPORTED_TARGET lv2)

set(_halcyra_lv2_bundle "${CMAKE_BINARY_DIR}/Halcyra_artefacts/$<CONFIG>/LV2/Halcyra.lv2")

add_library(Halcyra_LV2 MODULE
    plugin/formats/lv2/Lv2Plugin.cpp
    plugin/formats/lv2/Lv2Plugin.h
    plugin/formats/lv2/Lv2Ports.h
    plugin/formats/lv2/Lv2Ui.cpp)
target_link_libraries(Halcyra_LV2 PRIVATE halcyra_formats PkgConfig::HALCYRA_LV2_HEADERS)
set_target_properties(Halcyra_LV2 PROPERTIES
    HALCYRA_SHIPPED ON
    OUTPUT_NAME Halcyra
    PREFIX lib
    LIBRARY_OUTPUT_DIRECTORY "${_halcyra_lv2_bundle}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_link_options(Halcyra_LV2 PRIVATE
    "LINKER:--version-script=${PROJECT_SOURCE_DIR}/plugin/formats/lv2/exports.map"
    "LINKER:--no-undefined")
set_property(TARGET Halcyra_LV2 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/plugin/formats/lv2/exports.map")
halcyra_warn_own_sources(Halcyra_LV2)
halcyra_reuse_plugin_headers(Halcyra_LV2)

# The description program and its Turtle files, written beside the library on every
# build of it. A program of the build machine's (cmake/HostTools.cmake): a cross build
# runs a native build's.
if(NOT CMAKE_CROSSCOMPILING)
    add_executable(halcyra_lv2_description
        plugin/formats/lv2/Lv2Description.cpp
        plugin/formats/lv2/Lv2Description.h
        plugin/formats/lv2/Lv2DescriptionMain.cpp)
    target_link_libraries(halcyra_lv2_description PRIVATE halcyra_formats)
    halcyra_warn_own_sources(halcyra_lv2_description)
endif()

add_custom_command(TARGET Halcyra_LV2 POST_BUILD
    COMMAND ${HALCYRA_TOOL_halcyra_lv2_description} "$<TARGET_FILE_DIR:Halcyra_LV2>" "$<TARGET_FILE_NAME:Halcyra_LV2>"
    VERBATIM)
# A new description program is a new bundle: the library is linked again, so the
# step above runs again.
if(NOT CMAKE_CROSSCOMPILING)
    add_dependencies(Halcyra_LV2 halcyra_lv2_description)
    set_property(TARGET Halcyra_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:halcyra_lv2_description>")
else()
    set_property(TARGET Halcyra_LV2 APPEND PROPERTY LINK_DEPENDS "${HALCYRA_TOOL_halcyra_lv2_description}")
endif()
