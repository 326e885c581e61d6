# Mends the LV2 description that JUCE 7.0.5 writes for the plug-in, in place:
#   cmake -DDSP_TTL=<bundle>/dsp.ttl -P Lv2Description.cmake
# Run after juce_lv2_helper on every build; running it twice gives the same file.
#
# 1. Scale points of discrete parameters. JUCE gives a parameter's range in plain
#    units (slope: 0 to 2) and the plug-in reads every value a host sends in plain
#    units, but the writer puts the scale points at normalised positions (0, 0.5, 1).
#    A host offering them would send 0.5 for "24 dB/oct", which the plug-in reads as
#    "12 dB/oct". JUCE places the n points evenly over the normalised range, so for
#    the linear ranges of choice, switch and integer parameters point i sits at
#    minimum + i * (maximum - minimum) / (n - 1) in plain units. The values are
#    recomputed from that rule, not from the printed ones, so a second run changes
#    nothing; over 0..1 (the switches) they already are plain and stay as written.
#    Anything outside that rule (a non-integer range, points that do not fall on
#    whole numbers) stops the build instead of writing a guess.
# 2. An empty maintainer e-mail. JUCE writes "foaf:mbox <>", a relative IRI that
#    hosts resolve to the description file itself and show as the maker's address.

cmake_minimum_required(VERSION 3.22)

if(NOT DSP_TTL OR NOT EXISTS "${DSP_TTL}")
    message(FATAL_ERROR "Lv2Description.cmake: no description at '${DSP_TTL}'")
endif()

file(READ "${DSP_TTL}" text)

set(integer_regex "^(-?[0-9]+)(\\.0*)?$")

# Rewrites the scale points of one parameter statement (from its
# "a lv2:Parameter" line to its closing " .") and returns it in out_var.
function(_halcyra_plain_scale_points block out_var)
    string(FIND "${block}" "lv2:scalePoint" has_points)
    if(has_points EQUAL -1)
        set(${out_var} "${block}" PARENT_SCOPE)
        return()
    endif()

    string(REGEX MATCH "rdfs:label \"[^\"]*\"" label "${block}")
    string(REGEX MATCH "\tlv2:minimum ([^ \t\n;]+)" _ "${block}")
    set(minimum "${CMAKE_MATCH_1}")
    string(REGEX MATCH "\tlv2:maximum ([^ \t\n;]+)" _ "${block}")
    set(maximum "${CMAKE_MATCH_1}")
    foreach(bound minimum maximum)
        if(NOT "${${bound}}" MATCHES "${integer_regex}")
            message(FATAL_ERROR "LV2 parameter ${label}: ${bound} '${${bound}}' is not a whole number; "
                                "its scale points cannot be placed exactly")
        endif()
        set(${bound} "${CMAKE_MATCH_1}")
    endforeach()

    # Over 0..1 the normalised positions already are the plain values.
    if(minimum EQUAL 0 AND maximum EQUAL 1)
        set(${out_var} "${block}" PARENT_SCOPE)
        return()
    endif()

    string(REGEX MATCHALL "rdf:value [^ \t\n;]+" values "${block}")
    list(LENGTH values count)
    math(EXPR span "${maximum} - ${minimum}")
    if(count LESS 2)
        message(FATAL_ERROR "LV2 parameter ${label}: fewer than two scale points")
    endif()
    math(EXPR intervals "${count} - 1")
    math(EXPR remainder "${span} % ${intervals}")
    if(NOT remainder EQUAL 0)
        message(FATAL_ERROR "LV2 parameter ${label}: ${count} scale points over ${minimum}..${maximum} "
                            "do not fall on whole numbers")
    endif()
    math(EXPR step "${span} / ${intervals}")

    set(result "")
    set(rest "${block}")
    set(index 0)
    while(TRUE)
        string(FIND "${rest}" "rdf:value " at)
        if(at EQUAL -1)
            break()
        endif()
        math(EXPR value_start "${at} + 10")
        string(SUBSTRING "${rest}" 0 ${value_start} head)
        string(SUBSTRING "${rest}" ${value_start} -1 rest)
        string(REGEX MATCH "^[^ \t\n;]+" old_value "${rest}")
        string(LENGTH "${old_value}" old_length)
        string(SUBSTRING "${rest}" ${old_length} -1 rest)
        math(EXPR plain "${minimum} + ${index} * ${step}")
        string(APPEND result "${head}${plain}")
        math(EXPR index "${index} + 1")
    endwhile()
    string(APPEND result "${rest}")
    set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

set(mended "")
set(rest "${text}")
while(TRUE)
    string(FIND "${rest}" "\ta lv2:Parameter ;\n" at)
    if(at EQUAL -1)
        break()
    endif()
    string(SUBSTRING "${rest}" 0 ${at} head)
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(FIND "${rest}" " .\n" end)
    if(end EQUAL -1)
        message(FATAL_ERROR "Lv2Description.cmake: unterminated parameter statement in ${DSP_TTL}")
    endif()
    math(EXPR end "${end} + 3")
    string(SUBSTRING "${rest}" 0 ${end} block)
    string(SUBSTRING "${rest}" ${end} -1 rest)
    _halcyra_plain_scale_points("${block}" block)
    string(APPEND mended "${head}${block}")
endwhile()
string(APPEND mended "${rest}")

string(REPLACE "\t\tfoaf:mbox <> ;\n" "" mended "${mended}")

if(NOT mended STREQUAL text)
    file(WRITE "${DSP_TTL}" "${mended}")
endif()
