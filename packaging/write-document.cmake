# Runs a program with the hidden option that prints one of its documents and writes what it
# prints to OUTPUT; with GZIP set, also OUTPUT.gz, compressed as Debian wants (gzip -9n: no
# name and no time stamp, so the package is the same from every build).
# Usage: cmake -DPROGRAM=path "-DARGS=--print-man" -DOUTPUT=file [-DGZIP=ON] -P write-document.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: exit ${status}")
endif()
if(GZIP)
  execute_process(COMMAND gzip -9n --stdout ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT}.gz)
    message(FATAL_ERROR "gzip ${OUTPUT}: exit ${status}")
  endif()
endif()
