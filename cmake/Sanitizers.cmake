# HALCYRA_SANITIZE: a comma-separated sanitizer list for a whole checking build,
# e.g. "address,undefined" or "thread". Applied to everything, JUCE's own sources
# included, so faults in how the plug-in drives the framework show up too.
set(HALCYRA_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
option(HALCYRA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(HALCYRA_SANITIZE)
    # Reports name functions, files and lines, inlined calls included: clang's line
    # tables hold all of that, at a fraction of the full debug information's build time.
    # Given after the build type's -g, which it replaces.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(_halcyra_debug_info -gline-tables-only)
    else()
        set(_halcyra_debug_info -g)
    endif()
    set(_halcyra_san_flags -fsanitize=${HALCYRA_SANITIZE} -fno-omit-frame-pointer ${_halcyra_debug_info})
    if(HALCYRA_SANITIZE MATCHES "undefined")
        # A report is a failure, never a warning that scrolls by.
        list(APPEND _halcyra_san_flags -fno-sanitize-recover=all)
        # Plug-in formats are C interfaces looked up by name (the module's factory, the
        # LV2 descriptors) and JUCE's bundled LV2 libraries pass handles as void*: the
        # caller's pointer type differs from the definition in constness or handle
        # type, which the "function" check reports although every such call is sound
        # on the ABI. All other checks stay on.
        list(APPEND _halcyra_san_flags -fno-sanitize=function)
    endif()
    add_compile_options(${_halcyra_san_flags})
    add_link_options(-fsanitize=${HALCYRA_SANITIZE})

    # The VST3 module is a shared object linked with --no-undefined: it takes the
    # sanitizer runtime as a shared library, and so does every program that loads it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND HALCYRA_SANITIZE MATCHES "address")
        add_compile_options(-shared-libsan)
        add_link_options(-shared-libsan)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
                        OUTPUT_VARIABLE _halcyra_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(_halcyra_asan_dir "${_halcyra_asan_runtime}" DIRECTORY)
        add_link_options(-Wl,-rpath,${_halcyra_asan_dir})
    endif()
endif()

