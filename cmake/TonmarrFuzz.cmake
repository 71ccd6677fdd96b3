# The fuzz build (TONMARR_FUZZ=ON): Debian's clang, the code under test and the
# JUCE modules it calls compiled with libFuzzer's coverage and AddressSanitizer
# plus UndefinedBehaviorSanitizer. It lives in a build folder of its own (see
# build.sh), so the main build's flags are untouched.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (configure with CMAKE_CXX_COMPILER=clang++)")
endif()

# Any undefined behaviour stops the input, so that libFuzzer reports it; all
# but two that JUCE does in ordinary use and no compiler turns into a fault:
# left shifts of negative values (defined since C++20; its FLAC reader shifts
# every negative sample) and null pointers with a length of 0 to memcpy (its
# copy of an empty MemoryBlock).
set(TONMARR_SANITIZE_FLAGS
    -fsanitize=address,undefined
    -fno-sanitize=shift-base,nonnull-attribute
    -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)

# Gives a target the sanitizers and libFuzzer's coverage. Fuzz targets pass
# FUZZER to link libFuzzer's main as well.
function(tonmarr_sanitize target)
    cmake_parse_arguments(ARG "FUZZER" "" "" ${ARGN})
    target_compile_options(${target} PRIVATE ${TONMARR_SANITIZE_FLAGS} -fsanitize=fuzzer-no-link)
    if(ARG_FUZZER)
        target_link_options(${target} PRIVATE ${TONMARR_SANITIZE_FLAGS} -fsanitize=fuzzer)
    else()
        target_link_options(${target} PRIVATE ${TONMARR_SANITIZE_FLAGS} -fsanitize=fuzzer-no-link)
    endif()
endfunction()
