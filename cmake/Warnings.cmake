# Warning flags for the project's own sources: the framework's recommended set, plus
# -Wconversion for GCC, which catches silent narrowing between the float and double
# worlds of the signal chain. JUCE's module sources, compiled into the same targets,
# keep their own settings: halcyra_warn_own_sources gives the flags to a target's own
# source files only; targets with nothing but own sources link halcyra_warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(HALCYRA_WARNING_FLAGS
        -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized -Wunused-parameter -Wsign-compare
        -Wsign-conversion -Wunreachable-code -Wcast-align -Wno-implicit-fallthrough -Wno-maybe-uninitialized
        -Wno-ignored-qualifiers -Wswitch-enum -Wredundant-decls -Wno-strict-overflow -Wshadow
        -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant -Wconversion)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(HALCYRA_WARNING_FLAGS
        -Wall -Wextra -Wshadow-all -Wshorten-64-to-32 -Wstrict-aliasing -Wuninitialized -Wunused-parameter
        -Wconversion -Wsign-compare -Wint-conversion -Wconditional-uninitialized -Wconstant-conversion
        -Wsign-conversion -Wbool-conversion -Wextra-semi -Wunreachable-code -Wcast-align -Wshift-sign-overflow
        -Wno-ignored-qualifiers -Wswitch-enum -Wpedantic -Wdeprecated -Wzero-as-null-pointer-constant
        -Wunused-private-field -Woverloaded-virtual -Wreorder -Winconsistent-missing-destructor-override)
else()
    set(HALCYRA_WARNING_FLAGS "")
endif()

add_library(halcyra_warnings INTERFACE)
target_compile_options(halcyra_warnings INTERFACE ${HALCYRA_WARNING_FLAGS})

# The flags on the source files listed in TARGET's own SOURCES (not the framework's
# module sources, which reach a target through the modules it links), after any
# options a file already has.
function(halcyra_warn_own_sources target)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources EXCLUDE REGEX "juce_|JuceLibraryCode|\\.h$|\\.inl$")
    set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${HALCYRA_WARNING_FLAGS})
endfunction()
