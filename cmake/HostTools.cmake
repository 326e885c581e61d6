# The programs the build runs on the build machine: the picture embedder
# (resources/), the LV2 Turtle generator (cmake/Lv2Edition.cmake), the .vstpreset
# generator (tools/vstpreset), the tests' LV2 renderer (tests/render), whose x86-64
# output the aarch64 one is compared with, and the renderer tests' input writer
# (tests/renderer; the native `halcyra` is named in HalcyraHostBundles.cmake).
#
# A native build makes and runs its own, and lists them in HalcyraHostTools.cmake in
# its build folder (with the folder of its LV2 bundle). A cross build
# (CMAKE_CROSSCOMPILING, cmake/toolchains/) makes none of them: it runs those of the
# native build that HALCYRA_HOST_TOOLS names, built from the same sources for the
# build machine, so nothing built for the target runs on the build machine. The
# framework's own juceaide comes from the build machine's JUCE package either way.
#
# HALCYRA_TOOL_<name> is what a build step runs: the target itself (natively), or the
# build machine's program by its path (cross), never through the emulator.

set(HALCYRA_HOST_TOOLS "" CACHE PATH "Native build folder whose programs a cross build runs (its HalcyraHostTools.cmake)")
set(HALCYRA_HOST_TOOL_NAMES halcyra_embed halcyra_lv2_description halcyra_vstpresets halcyra_lv2_render
    halcyra_sound_fixture)

if(CMAKE_CROSSCOMPILING)
    set(_halcyra_host_tools_file "${HALCYRA_HOST_TOOLS}/HalcyraHostTools.cmake")
    if(NOT HALCYRA_HOST_TOOLS OR NOT EXISTS "${_halcyra_host_tools_file}")
        message(FATAL_ERROR "A cross build runs the build machine's programs of a native build of these sources: "
                            "configure one (cmake -S . -B build/test), build its targets ${HALCYRA_HOST_TOOL_NAMES}, "
                            "and name its folder with -DHALCYRA_HOST_TOOLS=... (scripts/package.sh --arch and "
                            "scripts/test.sh arm64 do)")
    endif()
    include("${_halcyra_host_tools_file}")
    include("${HALCYRA_HOST_TOOLS}/HalcyraHostBundles.cmake" OPTIONAL)
    foreach(_halcyra_tool IN LISTS HALCYRA_HOST_TOOL_NAMES)
        if(TARGET halcyra_host::${_halcyra_tool})
            set(HALCYRA_TOOL_${_halcyra_tool} "$<TARGET_FILE:halcyra_host::${_halcyra_tool}>")
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_halcyra_host_tools_file}")
    message(STATUS "Build machine's programs: ${HALCYRA_HOST_TOOLS}")
else()
    foreach(_halcyra_tool IN LISTS HALCYRA_HOST_TOOL_NAMES)
        set(HALCYRA_TOOL_${_halcyra_tool} ${_halcyra_tool})
    endforeach()

    function(_halcyra_export_host_tools)
        set(tools "")
        foreach(tool IN LISTS HALCYRA_HOST_TOOL_NAMES)
            if(TARGET ${tool})
                list(APPEND tools ${tool})
            endif()
        endforeach()
        export(TARGETS ${tools} NAMESPACE halcyra_host:: FILE "${CMAKE_BINARY_DIR}/HalcyraHostTools.cmake")
        # The native LV2 bundle and program, which the cross build's render tests compare with.
        file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/HalcyraHostBundles.cmake"
            CONTENT "set(HALCYRA_HOST_LV2_BUNDLE \"$<TARGET_FILE_DIR:Halcyra_LV2>\")\nset(HALCYRA_HOST_STANDALONE \"$<TARGET_FILE:Halcyra_Standalone>\")\n")
    endfunction()
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _halcyra_export_host_tools)
endif()
