# Builds the MS-NRBF reader's fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for SECONDS seconds. New inputs go to a scratch
# corpus in WORK_DIR; tests/nrbf/corpus is only read, so it stays small. A failing input is
# left in WORK_DIR as crash-*, leak-* or timeout-* and fails the test.
#   cmake -DCLANGXX=clang++ -DSOURCE_DIR=<repo> -DWORK_DIR=<dir> -DSECONDS=20 -P run_fuzz.cmake
foreach(var CLANGXX SOURCE_DIR WORK_DIR SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_fuzz.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB reader_srcs ${SOURCE_DIR}/nrbf/src/*.cpp)
set(target ${SOURCE_DIR}/tests/nrbf/fuzz/nrbf_reader_fuzz.cpp)
set(exe ${WORK_DIR}/nrbf_reader_fuzz)
file(MAKE_DIRECTORY ${WORK_DIR})

# Rebuild only when a source is newer than the fuzzer.
set(stale TRUE)
if(EXISTS ${exe})
  set(stale FALSE)
  file(GLOB reader_headers ${SOURCE_DIR}/nrbf/include/nrbf/*.h ${SOURCE_DIR}/nrbf/src/*.h)
  foreach(src ${reader_srcs} ${reader_headers} ${target})
    if(${src} IS_NEWER_THAN ${exe})
      set(stale TRUE)
    endif()
  endforeach()
endif()
if(stale)
  message(STATUS "building ${exe}")
  execute_process(COMMAND ${CLANGXX} -std=c++20 -O1 -g -fno-omit-frame-pointer
                          -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                          -I${SOURCE_DIR}/nrbf/include ${target} ${reader_srcs} -o ${exe}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the fuzz target with ${CLANGXX} failed")
  endif()
endif()

set(scratch ${WORK_DIR}/corpus)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch})
file(GLOB old_findings ${WORK_DIR}/crash-* ${WORK_DIR}/leak-* ${WORK_DIR}/timeout-* ${WORK_DIR}/oom-*)
if(old_findings)
  file(REMOVE ${old_findings})
endif()
execute_process(COMMAND ${exe} ${scratch} ${SOURCE_DIR}/tests/nrbf/corpus
                        -max_total_time=${SECONDS} -max_len=4096 -timeout=10 -rss_limit_mb=2048
                        -artifact_prefix=${WORK_DIR}/ -print_final_stats=1
                WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(GLOB findings ${WORK_DIR}/crash-* ${WORK_DIR}/leak-* ${WORK_DIR}/timeout-* ${WORK_DIR}/oom-*)
  message(FATAL_ERROR "the fuzzer failed (exit ${rc}); failing inputs: ${findings}\n"
                      "replay one with: ${exe} <file>")
endif()
