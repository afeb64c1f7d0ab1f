# Runs one Qt Test program and passes only when it ends with status 0 and its results end with the
# totals line of a run without failures: under Wine the status alone proves nothing, since Wine
# may end with 0 for a program that never started. The results are written to a file, as Qt Test
# under Wine writes nothing to a standard output that is no console, and then shown.
#   cmake -DCOMMAND=<emulator;program> -DARGS=<arguments> -DRESULTS=<file> -P qt_test_totals.cmake
file(REMOVE ${RESULTS})
execute_process(COMMAND ${COMMAND} -o ${RESULTS},txt ${ARGS} RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(results "")
if(EXISTS ${RESULTS})
    file(READ ${RESULTS} results)
endif()
message("${output}${results}")
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "The test ended with status ${status}")
endif()
if(NOT results MATCHES "(^|\n)Totals: [0-9]+ passed, 0 failed, [^\n]*\n[^\n]*Finished testing")
    message(FATAL_ERROR "The test's results hold no totals line of a run without failures: it "
                        "did not run, or not to its end")
endif()
