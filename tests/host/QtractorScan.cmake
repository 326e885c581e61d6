# Runs Qtractor's plug-in scanner (Debian's qtractor) on the CLAP library, as Qtractor
# does when it looks for plug-ins, and checks what it lists: one plug-in "Halcyra"
# with two audio inputs and outputs, no MIDI, every parameter, an editor and
# real-time processing. Where Qtractor is not installed it says so and is skipped.
# The parameters are counted in the build's LV2 description, which is written from
# the same parameter table with one control port per parameter (the LV2 description
# tests check that).
#   cmake -DCLAP=<path of Halcyra.clap> -DLV2_DESCRIPTION=<path of Halcyra.lv2/dsp.ttl> -P QtractorScan.cmake
cmake_minimum_required(VERSION 3.22)

# In the machine's multiarch folder (/usr/lib/x86_64-linux-gnu, /usr/lib/aarch64-linux-gnu).
file(GLOB scanner_folders /usr/lib/*-linux-gnu/qtractor)
find_program(scanner qtractor_plugin_scan PATHS ${scanner_folders} NO_DEFAULT_PATH)
if(NOT scanner)
    message("SKIPPED: Qtractor's plug-in scanner (/usr/lib/<multiarch>/qtractor/qtractor_plugin_scan, "
            "Debian package qtractor) is not installed")
    return()
endif()

# The scanner reads "CLAP:<path>" lines on its standard input and needs no display.
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/qtractor-scan-input.txt" "CLAP:${CLAP}\n")
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${scanner}"
    INPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/qtractor-scan-input.txt"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qtractor_plugin_scan failed (${result}):\n${output}${errors}")
endif()
message("${output}")
# CLAP|name|audio ins:outs|midi ins:outs|params:outputs|flags|path|index|id
string(REGEX MATCHALL "CLAP\\|[^\n]*" lines "${output}")
list(LENGTH lines count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "qtractor_plugin_scan lists ${count} plug-ins instead of one:\n${output}${errors}")
endif()
file(STRINGS "${LV2_DESCRIPTION}" control_ports REGEX "lv2:ControlPort")
list(LENGTH control_ports parameters)
if(parameters EQUAL 0)
    message(FATAL_ERROR "no control ports in the LV2 description ${LV2_DESCRIPTION}")
endif()
if(NOT lines MATCHES "^CLAP\\|Halcyra\\|2:2\\|0:0\\|${parameters}:0\\|([^|]*)\\|")
    message(FATAL_ERROR "qtractor_plugin_scan does not list Halcyra with 2:2 audio, no MIDI and ${parameters} parameters:\n${lines}")
endif()
set(flags "${CMAKE_MATCH_1}")
foreach(flag EXT RT)
    if(NOT flags MATCHES "(^|,)${flag}(,|$)")
        message(FATAL_ERROR "qtractor_plugin_scan lists the flags '${flags}', without ${flag}:\n${lines}")
    endif()
endforeach()
