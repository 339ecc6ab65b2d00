# Writes the CTest file of one test executable: one test per class it lists (or, with
# EACH_FUNCTION, per Class::function), so CTest runs them side by side. Run after each build
# of the executable.
#   TEST_EXE   the executable       TEST_NAME  the folder's test name
#   ENV_FILE   sets VELDA_TEST_ENV  OUT        the file to write
#   TEST_COST  the COST of each test (slow ones first on a fresh tree)
cmake_policy(VERSION 3.25)
include(${ENV_FILE})
execute_process(COMMAND ${TEST_EXE} --list OUTPUT_VARIABLE listed RESULT_VARIABLE rc
                TIMEOUT 60)
set(content "")
string(REPLACE "\n" ";" functions "${listed}")
if(NOT EACH_FUNCTION)
  list(TRANSFORM functions REPLACE "::.*" "")
  list(REMOVE_DUPLICATES functions)
endif()
set(count 0)
if(rc EQUAL 0)
  foreach(f IN LISTS functions)
    if(f STREQUAL "")
      continue()
    endif()
    string(APPEND content "add_test([=[${TEST_NAME}/${f}]=] [=[${TEST_EXE}]=] [=[${f}]=])\n"
      "set_tests_properties([=[${TEST_NAME}/${f}]=] PROPERTIES ENVIRONMENT [==[${VELDA_TEST_ENV}]==] TIMEOUT 300 COST ${TEST_COST})\n")
    math(EXPR count "${count} + 1")
  endforeach()
endif()
if(count EQUAL 0)
  # Nothing listed: the whole executable runs as one test, so a fault still shows.
  string(APPEND content "add_test([=[${TEST_NAME}]=] [=[${TEST_EXE}]=])\n"
    "set_tests_properties([=[${TEST_NAME}]=] PROPERTIES ENVIRONMENT [==[${VELDA_TEST_ENV}]==] TIMEOUT 300 COST ${TEST_COST})\n")
endif()
file(WRITE ${OUT} "${content}")
