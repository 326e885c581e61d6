# Link-time optimisation, for what ships. In Release, the three plug-in libraries and
# the code they are made of (the shared code with the framework's modules, the DSP
# library, the format clients' library) are compiled and linked with JUCE's
# recommended -flto. Every other program of the build (the tests, the host test
# program, the benchmarks, the generators of the LV2 description and the .vstpreset
# files) links the same objects without it: optimising the whole framework again at
# each link took a minute or more per program, and these programs check what the code
# does, while the host tests load the shipped libraries themselves.
#
# With GCC the libraries' objects are "fat": each holds the compiler's intermediate
# code, which a plug-in's link optimises as before, and machine code, which an
# ordinary link takes. A plug-in's link runs its partitions side by side on the cores
# it may use (-flto=auto) instead of one after the other; the partitions and the
# library it writes are the same.
#
# A target takes part by setting HALCYRA_SHIPPED to ON; halcyra_lto reaches it through
# the shared code, which links it publicly.

# HALCYRA_LTO=OFF builds the shipped targets like the others, for a check that needs
# their code but not their final optimisation: scripts/test.sh arm64, whose cross
# build takes 45 s less on two cores so (its output is x86-64's bit for bit either way).
option(HALCYRA_LTO "Link-time optimise what ships, in Release builds" ON)

add_library(halcyra_lto INTERFACE)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    if(HALCYRA_LTO)
        set(_halcyra_shipped "$<AND:$<CONFIG:Release>,$<BOOL:$<TARGET_PROPERTY:HALCYRA_SHIPPED>>>")
    else()
        set(_halcyra_shipped "0")
    endif()
    set(_halcyra_library "$<STREQUAL:$<TARGET_PROPERTY:TYPE>,STATIC_LIBRARY>")
    target_compile_options(halcyra_lto INTERFACE
        "$<${_halcyra_shipped}:-flto>"
        "$<$<AND:${_halcyra_shipped},${_halcyra_library}>:-ffat-lto-objects>")
    # The linker plug-in optimises any object holding intermediate code unless told not to.
    target_link_options(halcyra_lto INTERFACE
        "$<$<CONFIG:Release>:$<IF:${_halcyra_shipped},-flto=auto,-fno-lto>>")
else()
    # Other compilers: JUCE's flags on everything, as the framework sets them.
    target_link_libraries(halcyra_lto INTERFACE juce::juce_recommended_lto_flags)
endif()
