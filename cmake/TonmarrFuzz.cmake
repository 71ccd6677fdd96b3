# The fuzz build (TONMARR_FUZZ=ON): Debian's clang, the code under test and the
# JUCE modules it calls compiled with libFuzzer's coverage and AddressSanitizer
# plus UndefinedBehaviorSanitizer. It lives in a build folder of its own (see
# build.sh), so the main build's flags are untouched.

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (configure with CMAKE_CXX_COMPILER=clang++)")
endif()

# Undefined behaviour is reported as recoverable only so that a few known
# cases inside JUCE can be suppressed by tests/fuzz/ubsan.supp; run-fuzzer.sh
# sets halt_on_error, so any other stops the input and libFuzzer reports it.
set(TONMARR_SANITIZE_FLAGS
    -fsanitize=address,undefined
    -fsanitize-recover=undefined
    -fno-omit-frame-pointer
    # File and line in the reports are enough, and keep the build small.
    -gline-tables-only)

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
