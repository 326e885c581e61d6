# The render test of a cross build (tests/render/CMakeLists.txt): the cases rendered
# with the native build's renderer and bundle (x86-64) and with the cross build's
# (under the emulator), then compared bit for bit by the native renderer.
#   cmake -DREFERENCE_RENDER=... -DREFERENCE_BUNDLE=... -DEMULATOR=... -DRENDER=... -DBUNDLE=... -DWORK=... -P RenderCompare.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/reference" "${WORK}/target")

# A host takes a bundle from ~/.lv2 before any other: an empty home for both.
file(MAKE_DIRECTORY "${WORK}/home")
set(ENV{HOME} "${WORK}/home")
set(ENV{LV2_PATH} "")

execute_process(COMMAND "${REFERENCE_RENDER}" render "${REFERENCE_BUNDLE}" "${WORK}/reference" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The native rendering failed (${result})")
endif()
execute_process(COMMAND ${EMULATOR} "${RENDER}" render "${BUNDLE}" "${WORK}/target" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The target's rendering failed (${result})")
endif()
execute_process(COMMAND "${REFERENCE_RENDER}" compare "${WORK}/reference" "${WORK}/target" RESULT_VARIABLE result
    OUTPUT_VARIABLE figures)
message("${figures}")
file(WRITE "${WORK}/compare.txt" "${figures}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The target's LV2 output differs from the build machine's")
endif()
