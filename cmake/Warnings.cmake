# Warning flags for the project's own code (JUCE's sources keep their own settings).
add_library(halcyra_warnings INTERFACE)
target_compile_options(halcyra_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter>)
