# cmake -DDUMP=<program> -DTABLE=<checked-in table> -DOUT=<scratch file> -P CompareRegistryDump.cmake
execute_process(COMMAND "${DUMP}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${DUMP} failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}" "${TABLE}" RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${TABLE} differs from the registry dump ${OUT}; copy the dump over it")
endif()
