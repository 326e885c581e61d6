# HALCYRA_SANITIZE: a comma-separated sanitizer list for a whole checking build,
# e.g. "address,undefined" or "thread". Applied to everything, JUCE's own sources
# included, so faults in how the plug-in drives the framework show up too.
set(HALCYRA_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
option(HALCYRA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(HALCYRA_SANITIZE)
    set(_halcyra_san_flags -fsanitize=${HALCYRA_SANITIZE} -fno-omit-frame-pointer -g)
    if(HALCYRA_SANITIZE MATCHES "undefined")
        # A report is a failure, never a warning that scrolls by.
        list(APPEND _halcyra_san_flags -fno-sanitize-recover=all)
    endif()
    if(HALCYRA_FUZZ)
        list(APPEND _halcyra_san_flags -fsanitize=fuzzer-no-link)
    endif()
    add_compile_options(${_halcyra_san_flags})
    add_link_options(-fsanitize=${HALCYRA_SANITIZE})
endif()
