# The cross build's comparison of `halcyra render` (tests/renderer/CMakeLists.txt): one
# short file rendered by the build machine's program (x86-64) and by the target's
# (under the emulator), with every kind of value set, compared byte for byte.
#   cmake -DFIXTURE=... -DREFERENCE=... -DEMULATOR=... -DPROGRAM=... -DWORK=... -P RenderProgramCompare.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/config")
# The processors make their preset folder: one of the test's own.
set(ENV{XDG_CONFIG_HOME} "${WORK}/config")

execute_process(COMMAND "${FIXTURE}" "${WORK}/input.wav" 0.5 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The input could not be written (${result})")
endif()
set(values --set width=1.7 --set monoFreq=180 --set slope=48 --set air=0.5 --set output=-2 --set monoGuard=on)
execute_process(COMMAND "${REFERENCE}" render "${WORK}/input.wav" -o "${WORK}/reference.wav" ${values} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The build machine's render failed (${result})")
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" render "${WORK}/input.wav" -o "${WORK}/target.wav" ${values}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The target's render failed (${result})")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/reference.wav" "${WORK}/target.wav" RESULT_VARIABLE result)
file(SIZE "${WORK}/target.wav" bytes)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The target's rendered file differs from the build machine's")
endif()
set(figures "halcyra render: 24000 frames of a float WAV, ${bytes} bytes, the same bytes from both builds")
message("${figures}")
file(WRITE "${WORK}/compare.txt" "${figures}\n")
