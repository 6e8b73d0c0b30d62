# The window on real screen sizes and scale factors: one program, run once per screen.
# Offscreen screens are given by a configuration file; with Xvfb present the two laptop
# sizes also run on a real X server, and with openbox too on a desktop whose window manager
# frames the window. Screenshots go to <build>/screenshots.
add_executable(qt_screen_tests
  ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp
  screen_test.cpp
)
target_include_directories(qt_screen_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(qt_screen_tests PRIVATE tarem_qt Qt6::Test GTest::gtest GTest::gmock)

set(screenshot_dir ${PROJECT_BINARY_DIR}/screenshots)

# name, width, height (device pixels), scale factor
set(offscreen_screens
  "1366x768 1366 768 1"
  "1024x600 1024 600 1"
  "scale-1.5 2560 1440 1.5"
  "scale-2 3840 2160 2"
)
foreach(screen IN LISTS offscreen_screens)
  separate_arguments(screen)
  list(GET screen 0 name)
  list(GET screen 1 width)
  list(GET screen 2 height)
  list(GET screen 3 scale)
  set(config ${CMAKE_CURRENT_BINARY_DIR}/screen-${name}.json)
  file(WRITE ${config} "{ \"screens\": [ { \"name\": \"screen-${name}\", \"x\": 0, \"y\": 0, \
\"width\": ${width}, \"height\": ${height}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96 } ] }\n")
  add_test(NAME qt_screen_offscreen_${name} COMMAND qt_screen_tests)
  set_tests_properties(qt_screen_offscreen_${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${config};QT_SCALE_FACTOR=${scale};TAREM_SCREENSHOT_DIR=${screenshot_dir}/offscreen")
endforeach()

find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  foreach(size 1366x768 1024x600)
    add_test(NAME qt_screen_xvfb_${size}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 ${size}x24" $<TARGET_FILE:qt_screen_tests>)
    set_tests_properties(qt_screen_xvfb_${size} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=xcb;TAREM_SCREENSHOT_DIR=${screenshot_dir}/xvfb;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan-system-libraries.supp")
  endforeach()
endif()

# The same program on a desktop: Xvfb with the openbox window manager, which frames the window
# with a title bar and borders. The program starts both itself and waits for the frame.
find_program(XVFB_SERVER Xvfb)
find_program(OPENBOX openbox)
if(XVFB_SERVER AND OPENBOX)
  add_executable(qt_desktop_tests desktop_test_main.cpp desktop_session.cpp screen_test.cpp)
  target_include_directories(qt_desktop_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(qt_desktop_tests PRIVATE tarem_qt Qt6::Test GTest::gtest GTest::gmock)
  target_compile_definitions(qt_desktop_tests PRIVATE
    XVFB_PATH="${XVFB_SERVER}" OPENBOX_PATH="${OPENBOX}")
  foreach(size 1366x768 1024x600)
    add_test(NAME qt_screen_openbox_${size} COMMAND qt_desktop_tests)
    set_tests_properties(qt_screen_openbox_${size} PROPERTIES ENVIRONMENT
      "TAREM_DESKTOP_SCREEN=${size};TAREM_SCREENSHOT_DIR=${screenshot_dir}/openbox;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan-system-libraries.supp")
  endforeach()
endif()
