# The processor the build is for (the cross build's toolchain file names it; a native
# build takes the machine's). HALCYRA_TARGET_X86_64 chooses the DSP kernel's units
# (plugin/CMakeLists.txt): SSE2 and AVX on x86-64, the portable lanes elsewhere.
#
# GCC contracts a * b + c into a fused multiply-add by default wherever the processor
# has one, as aarch64 always does (x86-64 has none without -mfma, which nothing here
# asks for). Fused, the chain's arithmetic would round differently from x86-64's: on
# any other processor nothing of the build contracts, the framework's code included,
# so the plug-in's output is x86-64's bit for bit. x86-64 builds stay as they were.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(HALCYRA_TARGET_X86_64 ON)
else()
    set(HALCYRA_TARGET_X86_64 OFF)
    add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-ffp-contract=off>
                        $<$<COMPILE_LANG_AND_ID:C,GNU,Clang>:-ffp-contract=off>)
endif()
message(STATUS "Target processor: ${CMAKE_SYSTEM_PROCESSOR}")
