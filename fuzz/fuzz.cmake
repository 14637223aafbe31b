# Included by the main build: builds fuzz/ with clang as an external project when clang can link libFuzzer
# with the sanitizers, and runs each harness for a short while (VELMORA_FUZZ_SECONDS) as a test on the
# committed seed corpus.
set(VELMORA_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz test runs")
find_program(VELMORA_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
if(NOT VELMORA_CLANGXX)
  message(STATUS "fuzz: no clang++, the fuzz harnesses are not built")
  return()
endif()
set(probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
file(WRITE ${probe_dir}/probe.cpp
  "#include <cstddef>\n#include <cstdint>\n"
  "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
execute_process(
  COMMAND ${VELMORA_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp -o ${probe_dir}/probe
  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
if(NOT probe_result EQUAL 0)
  message(STATUS "fuzz: ${VELMORA_CLANGXX} cannot link libFuzzer with the sanitizers, the fuzz harnesses are not built")
  return()
endif()

include(ExternalProject)
set(fuzz_bin ${CMAKE_BINARY_DIR}/fuzz)
set(fuzz_args -DCMAKE_CXX_COMPILER=${VELMORA_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND fuzz_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(velmora_fuzz
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${fuzz_bin}
  CMAKE_ARGS ${fuzz_args}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

foreach(harness number_text csv_reader results_file values_writers dataset)
  add_test(NAME fuzz.${harness}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run.sh ${fuzz_bin}/fuzz_${harness}
            ${CMAKE_CURRENT_LIST_DIR}/corpus/${harness} ${VELMORA_FUZZ_SECONDS})
  set_tests_properties(fuzz.${harness} PROPERTIES LABELS fuzz TIMEOUT 600)
endforeach()
