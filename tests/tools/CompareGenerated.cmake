# cmake -DPYTHON=<python3> -DSCRIPT=<generator> -DTABLE=<input> -DCHECKED_IN=<file> -DOUT=<scratch file>
#       -P CompareGenerated.cmake
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" "${TABLE}" "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}" "${CHECKED_IN}" RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${CHECKED_IN} differs from the generated ${OUT}; run ${SCRIPT} ${TABLE} ${CHECKED_IN}")
endif()
