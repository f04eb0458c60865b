# Fuzz runs, part of the test command. libFuzzer comes with clang, so a fuzz
# target is compiled by clang++ directly from the sources it needs, whatever
# compiler builds the rest.

# Sets STORMTAP_LIBFUZZER_WORKS (cached) once for the whole build: whether the
# clang++ found links libFuzzer with ASan and UBSan. Without a clang++ nothing
# is cached, so that one installed later is found by the next configure.
function(stormtap_probe_libfuzzer)
  find_program(STORMTAP_CLANGXX NAMES clang++-14 clang++)
  if(NOT STORMTAP_CLANGXX OR DEFINED STORMTAP_LIBFUZZER_WORKS)
    return()
  endif()
  set(probe_dir ${PROJECT_BINARY_DIR}/fuzz-probe)
  file(WRITE ${probe_dir}/probe.cpp
       "#include <cstdint>\n#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
  execute_process(COMMAND ${STORMTAP_CLANGXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
                  WORKING_DIRECTORY ${probe_dir} RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(STORMTAP_LIBFUZZER_WORKS ON CACHE INTERNAL "clang++ builds libFuzzer targets")
  else()
    set(STORMTAP_LIBFUZZER_WORKS OFF CACHE INTERNAL "clang++ builds libFuzzer targets")
  endif()
endfunction()

# stormtap_add_fuzz_test(name BINARY file SOURCES harness sources... [HEADERS headers...]
#                        [INCLUDES folders...] [QT_CORE])
# builds BINARY in the current build folder with clang++, ASan and UBSan (every
# UBSan report ends the run), and registers a 20-second run of it as the test
# `name`; without such a clang++ it only says that the test is skipped. The run
# starts from the current source folder's fuzz-seeds/, only read, and keeps what
# it finds new in the build folder's fuzz-corpus/; an input that fails is
# written beside it as fuzz-failure-*. QT_CORE compiles against Qt Core and
# links it.
function(stormtap_add_fuzz_test name)
  cmake_parse_arguments(PARSE_ARGV 1 fuzz "QT_CORE" "BINARY" "SOURCES;HEADERS;INCLUDES")
  stormtap_probe_libfuzzer()
  if(NOT STORMTAP_LIBFUZZER_WORKS)
    message(STATUS "No clang++ with libFuzzer and sanitizers: the fuzz test ${name} is skipped")
    return()
  endif()
  set(binary ${CMAKE_CURRENT_BINARY_DIR}/${fuzz_BINARY})
  list(TRANSFORM fuzz_INCLUDES PREPEND -I)
  # Qt's folders are only known when the build is generated.
  set(qt_includes)
  set(qt_library)
  if(fuzz_QT_CORE)
    set(qt_includes $<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
    set(qt_library $<TARGET_FILE:Qt6::Core>)
  endif()
  add_custom_command(OUTPUT ${binary}
    COMMAND ${STORMTAP_CLANGXX} -std=c++17 -g -O1 -fPIC ${STORMTAP_WARNINGS}
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            ${fuzz_INCLUDES} "$<$<BOOL:${qt_includes}>:-isystem;$<JOIN:${qt_includes},;-isystem;>>"
            ${fuzz_SOURCES} ${qt_library} -o ${binary}
    DEPENDS ${fuzz_SOURCES} ${fuzz_HEADERS}
    COMMENT "Building the fuzz target ${name} with clang++"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${binary})

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus)
  file(MAKE_DIRECTORY ${corpus})
  stormtap_add_isolated_test(${name}
    ${binary} -max_total_time=20 -timeout=5 -rss_limit_mb=2048 -max_len=4096
    -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/fuzz-failure-
    ${corpus} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-seeds)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()
