# Run by CTest before it runs the tests of a build whose test programs are grouped by suite
# (VENDRAKOL_TEST_GROUPS=suite): lists the test suites of PROGRAM and adds one test per
# suite, LABEL.SUITE, that runs the suite's cases in one process. Expects PROGRAM and LABEL set by the including file.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  # The listing failed: a test that runs it again fails and shows why.
  add_test(${LABEL}.list_the_tests ${PROGRAM} --gtest_list_tests)
  set_tests_properties(${LABEL}.list_the_tests PROPERTIES LABELS ${LABEL})
  return()
endif()
# A suite's line starts in the first column and ends its name with a dot (a typed or value-
# parameterised suite's name holds a slash); the cases' lines are indented.
string(REGEX MATCHALL "\n[^ \n][^.\n]*\\." suites "\n${listing}")
foreach(suite ${suites})
  string(STRIP "${suite}" suite)
  string(REGEX REPLACE "\\.$" "" suite "${suite}")
  add_test(${LABEL}.${suite} ${PROGRAM} --gtest_filter=${suite}.*)
  set_tests_properties(${LABEL}.${suite} PROPERTIES LABELS ${LABEL})
endforeach()
