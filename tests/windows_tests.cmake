# The Windows test program, run under the emulator of the toolchain (wine) by ctest.
# Every *_test.cpp of this folder but the POSIX backend's (*_posix_test.cpp) joins it.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB TALVEN_CORE_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
list(FILTER TALVEN_CORE_TESTS EXCLUDE REGEX "_posix_test\\.cpp$")
# Until the core's tests build for Windows, the program holds the backend's tests and the
# tests of the Windows rules.
list(FILTER TALVEN_CORE_TESTS INCLUDE REGEX "(_win32_test|windows_paths_test)\\.cpp$")

add_executable(talven_tests ${TALVEN_CORE_TESTS})
target_link_libraries(talven_tests PRIVATE talven_core GTest::gtest GTest::gtest_main)
target_include_directories(talven_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(talven_tests PRIVATE
  TALVEN_BINARY_DIR="${CMAKE_BINARY_DIR}"
  TALVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  TALVEN_SAMPLE_COMPONENT="$<TARGET_FILE_NAME:talven-checkrun>")

# A second process for the tests: holds a guard, reports the time zone, marks that it ran.
add_executable(talven_test_helper test_helper_win32.cpp)
target_link_libraries(talven_test_helper PRIVATE talven_core)
add_dependencies(talven_tests talven talven-checkrun talven_test_helper)

# The tests are listed when ctest runs (under wine), not while building.
gtest_discover_tests(talven_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
