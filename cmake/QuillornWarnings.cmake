# Warning and floating-point flags shared by every target of the project.
add_library(quillorn_flags INTERFACE)
target_compile_options(quillorn_flags INTERFACE -Wall -Wextra -Wshadow)
# Clang's -Wconversion also takes in -Wsign-conversion, which GCC's leaves out
# in C++; both compilers check the same conversions.
target_compile_options(quillorn_flags INTERFACE
    -Wconversion
    $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
# No contraction of a product and a sum into one fused multiply-add: the
# results are meant to be rounded step by step, the same on every build and in
# every code path (a function compiled for a wider instruction set would
# otherwise be contracted). For every target of the build, not only ours.
add_compile_options(-ffp-contract=off)
if(QUILLORN_WERROR)
    target_compile_options(quillorn_flags INTERFACE -Werror)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86" OR CMAKE_CXX_COMPILER MATCHES "i686")
    # Float arithmetic in SSE registers, so that single-precision results are
    # rounded to single as on x86-64; long double still uses the x87 unit.
    target_compile_options(quillorn_flags INTERFACE -msse2 -mfpmath=sse)
endif()

# Every library target of ours: warnings on, common flags.
function(quillorn_library name)
    add_library(${name} STATIC ${ARGN})
    target_link_libraries(${name} PRIVATE quillorn_flags)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
