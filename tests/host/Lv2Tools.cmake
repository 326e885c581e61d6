# Checks the LV2 bundle with Debian's lilv tools (package lilv-utils), which read the
# description with their own lilv, as most Linux hosts do.
#   cmake -DTOOL=lv2ls|lv2info|lv2bench -DLV2_FOLDER=<folder holding Halcyra.lv2> -DURI=<plug-in URI> -P Lv2Tools.cmake
# With -DTOOL=sord_validate (package sordi) it validates the bundle's Turtle against
# the LV2 schemas and vocabularies Debian's lv2-dev installs: no error, no warning.
cmake_minimum_required(VERSION 3.22)

find_program(tool_path ${TOOL})
if(NOT tool_path)
    message(FATAL_ERROR "${TOOL} not found: scripts/deps.sh test installs lilv-utils and sordi")
endif()

# Only the build's folder: no installed copy and no other plug-in takes part.
set(ENV{LV2_PATH} "${LV2_FOLDER}")

function(expect output pattern what)
    if(NOT output MATCHES "${pattern}")
        message(FATAL_ERROR "${TOOL} does not show ${what} (pattern '${pattern}'):\n${output}")
    endif()
endfunction()

# Runs the tool with these arguments; its output in `output`, `errors` beside it.
macro(run_tool)
    execute_process(COMMAND "${tool_path}" ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${TOOL} ${ARGN} failed (${result}):\n${output}${errors}")
    endif()
endmacro()

if(TOOL STREQUAL "lv2ls")
    run_tool()
    # Exactly one plug-in, under its absolute URI.
    if(NOT output STREQUAL "${URI}\n")
        message(FATAL_ERROR "lv2ls lists\n${output}\ninstead of exactly\n${URI}\n${errors}")
    endif()
elseif(TOOL STREQUAL "lv2info")
    run_tool("${URI}")
    expect("${output}" "\n\tName: +Halcyra\n" "the name")
    expect("${output}" "\n\tAuthor: +Veltrax\n" "the maker")
    expect("${output}" "\n\tAuthor Homepage: +https://www\\.veltrax\\.example\n" "the maker's home page")
    if(output MATCHES "Author Email:")
        message(FATAL_ERROR "lv2info shows an e-mail address the plug-in does not have:\n${output}")
    endif()
    expect("${output}" "\n\tUIs:\n\t\t${URI}:UI\n\t\t\tClass: +http://lv2plug\\.in/ns/extensions/ui#X11UI\n" "the X11 editor")

    # Count the audio ports by direction, one "Port N:" section at a time.
    string(REPLACE "\n\tPort " "\n@PORT@" sections "${output}")
    string(REGEX MATCHALL "@PORT@[^@]*" sections "${sections}")
    set(inputs "")
    set(outputs "")
    foreach(section IN LISTS sections)
        if(section MATCHES "lv2core#AudioPort")
            string(REGEX MATCH "Symbol: +([a-z_0-9]+)" _ "${section}")
            set(symbol "${CMAKE_MATCH_1}")
            if(section MATCHES "lv2core#InputPort")
                list(APPEND inputs "${symbol}")
            elseif(section MATCHES "lv2core#OutputPort")
                list(APPEND outputs "${symbol}")
            endif()
        endif()
    endforeach()
    if(NOT inputs STREQUAL "audio_in_1;audio_in_2" OR NOT outputs STREQUAL "audio_out_1;audio_out_2")
        message(FATAL_ERROR "lv2info shows audio inputs '${inputs}' and outputs '${outputs}', "
                            "not stereo in and out:\n${output}")
    endif()
elseif(TOOL STREQUAL "sord_validate")
    # The LV2 schemas and the vocabularies they use (lv2-dev's files only, no
    # other plug-in), then the bundle's own files.
    # The machine's own lv2-dev: with arm64 libraries beside its own (scripts/deps.sh
    # cross), dpkg knows one of each architecture, and the plain name is ambiguous.
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND dpkg-query -L lv2-dev:${arch} OUTPUT_VARIABLE installed RESULT_VARIABLE listed)
    if(NOT listed EQUAL 0)
        message(FATAL_ERROR "cannot list the files of lv2-dev")
    endif()
    string(REPLACE "\n" ";" installed "${installed}")
    set(schemas ${installed})
    list(FILTER schemas INCLUDE REGEX "^/usr/lib/lv2/.*\\.ttl$")
    file(GLOB bundle "${LV2_FOLDER}/Halcyra.lv2/*.ttl")
    run_tool(${schemas} ${bundle})
    if(NOT "${output}${errors}" MATCHES "Found 0 errors" OR "${output}${errors}" MATCHES "(error|warning):")
        message(FATAL_ERROR "sord_validate finds faults in the bundle:\n${output}${errors}")
    endif()
elseif(TOOL STREQUAL "lv2bench")
    # Runs the plug-in on generated input at its default settings and prints the time.
    run_tool("${URI}")
    expect("${output}" "^[0-9.e+-]+ ${URI}\n$" "a time for the plug-in")
else()
    message(FATAL_ERROR "TOOL must be lv2ls, lv2info, lv2bench or sord_validate")
endif()
