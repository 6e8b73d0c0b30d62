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
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarem-service)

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
set(CPACK_PACKAGE_VENDOR "TAREM service tool developers")
set(CPACK_PACKAGE_CONTACT "TAREM service tool developers <tarem-service@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Service tool and panel simulator for the TAREM-16I alarm control panel")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads the state of a TAREM-16I fire and security alarm control panel, programs its \
parameters, loops and extinguishing outputs, downloads its event archive and loads new \
firmware, over MODBUS-RTU on a serial port. Includes tarem-panel-sim, a simulated panel \
on a pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The library dependencies (Qt 6 Widgets and SerialPort, the C++ runtime) come from
# dpkg-shlibdeps; the window's font is loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
