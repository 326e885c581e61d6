# Runs one fuzzer for SECONDS on a working copy of its seed corpus (the committed
# seeds are never rewritten), with the XML dictionary and the target's own joined
# into one -dict= file. Crash inputs land in WORK as crash-*, inputs that take more
# than 10 s (a hang) as timeout-*. With WORKERS above 1, that many processes fuzz
# side by side on the one corpus (-jobs=N -workers=N), each for SECONDS; their logs
# are WORK/fuzz-<n>.log. At the end the corpus is run once more to print the
# coverage it reaches.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
file(GLOB seeds ${SEEDS}/* ${REGRESSIONS}/*)
list(FILTER seeds EXCLUDE REGEX "/\\.[^/]*$")
if(seeds)
    file(COPY ${seeds} DESTINATION ${WORK}/corpus)
endif()

file(READ ${XML_DICT} dictionary)
file(READ ${TARGET_DICT} target_dictionary)
file(WRITE ${WORK}/fuzz.dict "${dictionary}\n${target_dictionary}")

set(common -timeout=10 -rss_limit_mb=2048 -max_len=65536 -dict=${WORK}/fuzz.dict)
if(NOT WORKERS OR WORKERS LESS_EQUAL 1)
    set(parallel "")
else()
    set(parallel -jobs=${WORKERS} -workers=${WORKERS})
endif()

execute_process(
    COMMAND ${FUZZER} -max_total_time=${SECONDS} ${common} ${parallel}
            -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/corpus
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE result)

# Each worker's closing statistics (a single process prints its own above), added up,
# and the coverage the grown corpus reaches when it is run once more; also written to
# WORK/stats.txt.
set(summary "")
set(total_runs 0)
set(total_rate 0)
file(GLOB logs ${WORK}/fuzz-*.log)
foreach(log IN LISTS logs)
    file(STRINGS ${log} stats REGEX "^(stat::|#[0-9]+.*DONE)")
    get_filename_component(name ${log} NAME)
    string(REPLACE ";" "\n  " lines "${stats}")
    string(APPEND summary "${name}:\n  ${lines}\n")
    string(REGEX MATCH "stat::number_of_executed_units: *([0-9]+)" _ "${stats}")
    if(CMAKE_MATCH_1)
        math(EXPR total_runs "${total_runs} + ${CMAKE_MATCH_1}")
    endif()
    string(REGEX MATCH "stat::average_exec_per_sec: *([0-9]+)" _ "${stats}")
    if(CMAKE_MATCH_1)
        math(EXPR total_rate "${total_rate} + ${CMAKE_MATCH_1}")
    endif()
endforeach()
if(logs)
    list(LENGTH logs workers)
    string(APPEND summary "all ${workers} workers: ${total_runs} executions, ${total_rate} per second\n")
endif()

if(NOT result EQUAL 0)
    file(WRITE ${WORK}/stats.txt "${summary}")
    message(STATUS "${summary}")
    message(FATAL_ERROR "fuzzer failed (${result}); crash inputs are in ${WORK}")
endif()

execute_process(
    COMMAND ${FUZZER} -runs=0 ${common} ${WORK}/corpus
    WORKING_DIRECTORY ${WORK}
    ERROR_VARIABLE replay
    RESULT_VARIABLE result)
string(REGEX MATCH "#[0-9]+[ \t]+INITED[^\n]*" inited "${replay}")
file(GLOB corpus ${WORK}/corpus/*)
list(LENGTH corpus corpus_size)
string(APPEND summary "corpus after the run: ${corpus_size} files; replayed: ${inited}\n")
file(WRITE ${WORK}/stats.txt "${summary}")
message(STATUS "${summary}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "replaying the corpus failed (${result}):\n${replay}")
endif()
