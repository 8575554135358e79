# Shared build rules for every Clanqor target.

# Flags for our own code only; third-party headers come in as SYSTEM includes.
add_library(clanqor_flags INTERFACE)
target_compile_options(clanqor_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  # Server and client must compute the same floats: no contraction into FMA,
  # and never fast-math.
  -ffp-contract=off -fno-fast-math)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(clanqor_flags INTERFACE -Werror)
endif()
if(NOT CLANQOR_FULL_DEBUG_INFO)
  # Comes after the build type's -g, so it wins.
  target_compile_options(clanqor_flags INTERFACE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()
if(CLANQOR_SANITIZE)
  target_compile_options(clanqor_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(clanqor_flags INTERFACE -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Sanitized executables ran to ~165 MB each and a build past 5 GB. Globals go
    # uninstrumented (heap, stack and use-after-free stay checked), the code is not
    # position-independent, and unused sections are dropped: ~45 MB each.
    target_compile_options(clanqor_flags INTERFACE --param=asan-globals=0 -fno-pie -ffunction-sections -fdata-sections)
    target_link_options(clanqor_flags INTERFACE -no-pie -Wl,--gc-sections)
  endif()
endif()
if(CLANQOR_FUZZ)
  # Coverage for the fuzzer in every library it reaches.
  target_compile_options(clanqor_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# clanqor_library(<name> SOURCES ... [DEPS ...] [SYSTEM_DEPS ...])
# One static library per layer or subsystem. Include paths are rooted at the
# repository, so code writes #include "engine/core/log.h".
function(clanqor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC clanqor_flags ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
endfunction()

# clanqor_test(<name> SOURCES ... [DEPS ...] LABELS ...)
# A GoogleTest executable registered with CTest under the given labels (a layer
# or subsystem, plus unit / integration / e2e).
function(clanqor_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE clanqor_flags ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    CLANQOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" CLANQOR_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
  # One CTest test per executable keeps labels simple and lets CTest run the
  # executables in parallel; GoogleTest reports each failing case in the output.
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# clanqor_bench(<name> SOURCES ... [DEPS ...])
function(clanqor_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE clanqor_flags ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE CLANQOR_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
endfunction()

# clanqor_fuzz(<name> SOURCES ... [DEPS ...]): libFuzzer target, only with CLANQOR_FUZZ.
function(clanqor_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT CLANQOR_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE clanqor_flags ${ARG_DEPS})
endfunction()
