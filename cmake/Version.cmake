# The project's version for every program, result file and package: the CMake project's
# version, with the commit appended when the tree is a git checkout ("1.0.0+g3163d04"), in
# bench_version.h in the build tree. The header is written at configure time and brought up
# to date at every build, since a commit moves a branch without anything CMake watches
# changing (a worktree's HEAD file, for one, names the branch and stays as it is).
# Targets that include the header link bench_version, which orders them after the update.
find_package(Git QUIET)
set(BENCH_VERSION_HEADER "${PROJECT_BINARY_DIR}/generated/bench_version.h")
set(_bench_version_args -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DPROJECT_VERSION=${PROJECT_VERSION}
    -DOUTPUT=${BENCH_VERSION_HEADER} -DGIT_EXECUTABLE=${GIT_EXECUTABLE}
    -P ${PROJECT_SOURCE_DIR}/cmake/WriteVersion.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} ${_bench_version_args} COMMAND_ERROR_IS_FATAL ANY)
add_custom_target(bench_version_header
                  COMMAND ${CMAKE_COMMAND} ${_bench_version_args}
                  BYPRODUCTS ${BENCH_VERSION_HEADER}
                  COMMENT "Version of the build" VERBATIM)
add_library(bench_version INTERFACE)
target_include_directories(bench_version INTERFACE "${PROJECT_BINARY_DIR}/generated")
add_dependencies(bench_version bench_version_header)
include_directories("${PROJECT_BINARY_DIR}/generated")

# The version as configured, for messages; the packages read the header when they are made.
file(STRINGS "${BENCH_VERSION_HEADER}" _bench_version_line REGEX "^#define BENCH_VERSION ")
string(REGEX REPLACE "^#define BENCH_VERSION \"(.*)\"$" "\\1" BENCH_VERSION "${_bench_version_line}")
message(STATUS "fractal_bench version ${BENCH_VERSION}")
