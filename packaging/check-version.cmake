# Runs each program with --version and checks that it prints "<name> <version>" and exits 0.
# Usage: cmake -DVERSION=3.7 -DPROGRAMS="path1;path2" -P check-version.cmake
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${program} --version RESULT_VARIABLE status
                  OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "${name} ${VERSION}")
    message(FATAL_ERROR "${name} --version: exit ${status}, printed \"${output}\", "
                        "expected \"${name} ${VERSION}\"")
  endif()
endforeach()
