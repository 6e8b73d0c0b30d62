# Install rules and the Debian package: the programs in bin/, the desktop entry and the
# icon in the XDG places; `cpack -G DEB` builds a package that depends on the system's Qt 6.
include(GNUInstallDirs)

# Every program of the project that this build has; a new front end joins by its name here.
# They are installed side by side: --demo finds the simulator beside the tool.
set(TAREM_PROGRAMS tarem-service tarem-panel-sim tarem-cli)
set(tarem_installed_programs)
foreach(program IN LISTS TAREM_PROGRAMS)
  if(TARGET ${program})
    list(APPEND tarem_installed_programs ${program})
  endif()
endforeach()
install(TARGETS ${tarem_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET tarem-service)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarem-service.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/tarem-service.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
set(tarem_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tarem-service)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${tarem_doc_dir})
# What the README links to: the pages' pictures and the performance notes.
install(FILES ${PROJECT_SOURCE_DIR}/docs/performance.md DESTINATION ${tarem_doc_dir}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots DESTINATION ${tarem_doc_dir}/docs
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE)

# The manual pages and tarem-cli's bash completion: each program writes its own, from the
# text of its --help, so that the page never tells another story than the program.
set(tarem_documents_dir ${PROJECT_BINARY_DIR}/documents)
file(MAKE_DIRECTORY ${tarem_documents_dir}/man1 ${tarem_documents_dir}/completions)
set(tarem_documents)
foreach(program IN LISTS tarem_installed_programs)
  set(page ${tarem_documents_dir}/man1/${program}.1)
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DARGS=--print-man
            -DOUTPUT=${page} -DGZIP=ON -P ${CMAKE_CURRENT_LIST_DIR}/write-document.cmake
    DEPENDS ${program} ${CMAKE_CURRENT_LIST_DIR}/write-document.cmake
    COMMENT "Writing the manual page of ${program}" VERBATIM)
  list(APPEND tarem_documents ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
if(TARGET tarem-cli)
  set(completion ${tarem_documents_dir}/completions/tarem-cli)
  add_custom_command(OUTPUT ${completion}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tarem-cli> "-DARGS=--print-completion;bash"
            -DOUTPUT=${completion} -P ${CMAKE_CURRENT_LIST_DIR}/write-document.cmake
    DEPENDS tarem-cli ${CMAKE_CURRENT_LIST_DIR}/write-document.cmake
    COMMENT "Writing the bash completion of tarem-cli" VERBATIM)
  list(APPEND tarem_documents ${completion})
  install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# Debian's documents of the package: the machine-readable copyright file and the package's
# changelog, dated by the last commit (or SOURCE_DATE_EPOCH) so every build writes the same.
set(TAREM_MAINTAINER "Tarem developers <tarem@example.org>")
set(TAREM_PACKAGE_RELEASE 1)
set(TAREM_PACKAGE_VERSION ${PROJECT_VERSION}-${TAREM_PACKAGE_RELEASE})
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_time)
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  endif()
endif()
string(TIMESTAMP TAREM_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in
               ${tarem_documents_dir}/changelog.Debian @ONLY)
set(changelog ${tarem_documents_dir}/changelog.Debian)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND gzip -9n --force --keep ${changelog}
  DEPENDS ${changelog} COMMENT "Compressing the package's changelog" VERBATIM)
list(APPEND tarem_documents ${changelog}.gz)
install(FILES ${changelog}.gz ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${tarem_doc_dir})
add_custom_target(tarem_documents ALL DEPENDS ${tarem_documents})
# The one lintian tag that cannot apply to a package built outside Debian; its reason is in
# the file.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarem-service)

# Every program answers --version with the project's version.
if(BUILD_TESTING)
  set(tarem_program_files)
  foreach(program IN LISTS tarem_installed_programs)
    list(APPEND tarem_program_files $<TARGET_FILE:${program}>)
  endforeach()
  add_test(NAME programs_report_their_version
           COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION}
                   "-DPROGRAMS=${tarem_program_files}"
                   -P ${CMAKE_CURRENT_LIST_DIR}/check-version.cmake)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarem-service)
set(CPACK_PACKAGE_VENDOR "Tarem developers")
set(CPACK_PACKAGE_CONTACT "${TAREM_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAREM_PACKAGE_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "service tool and panel simulator for the TAREM-16I alarm panel")
# The long description as the control file has it: lines of at most 79 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Reads the state of a TAREM-16I fire and security alarm control panel,
programs its parameters, loops and extinguishing outputs, downloads its event
archive and loads new firmware, over MODBUS-RTU on a serial port: in a window
(tarem-service) or from the command line (tarem-cli). Includes tarem-panel-sim,
a simulated panel on a pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The directories the package makes are 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The library dependencies (Qt 6 Widgets and SerialPort, the C++ runtime) come from
# dpkg-shlibdeps; the window's font is loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
