# The project version as a generated header, <tarem_version.h>, for every program's --version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/generated/tarem_version.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
