# The Windows test program, run under the emulator of the toolchain (wine) by ctest.
# Every *_test.cpp of this folder but the POSIX backend's (*_posix_test.cpp) joins it.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB TALVEN_CORE_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
list(FILTER TALVEN_CORE_TESTS EXCLUDE REGEX "_posix_test\\.cpp$")

# The portable test support with its Windows half, the fault platform, and the fuzz
# targets' bodies with their in-memory platform (fuzz_replay_test.cpp runs the seed corpus
# through them).
add_executable(talven_tests test_support.cpp run_harness.cpp win32_test_support.cpp fault_platform.cpp
  ${TALVEN_CORE_TESTS}
  ${CMAKE_SOURCE_DIR}/fuzz/targets.cpp memory_platform.cpp)
# The native dialogs with the program's resources (icon 128, the manifest).
target_link_libraries(talven_tests PRIVATE talven_core talven_ui_win32 talven_resources_program
                      GTest::gtest GTest::gtest_main)
target_include_directories(talven_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                           ${CMAKE_SOURCE_DIR}/fuzz)
target_compile_definitions(talven_tests PRIVATE
  TALVEN_BINARY_DIR="${CMAKE_BINARY_DIR}"
  TALVEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  TALVEN_SAMPLE_COMPONENT="$<TARGET_FILE_NAME:talven-checkrun>")

# A second process for the tests: holds a guard, reports the time zone, marks that it ran.
add_executable(talven_test_helper test_helper_win32.cpp)
target_link_libraries(talven_test_helper PRIVATE talven_core)
add_dependencies(talven_tests talven talven-view talven-list talven-checkrun talven_test_helper)

# The tests are listed when ctest runs (under wine), not while building. Those that run
# talven.exe or register the sample component share the instance guard (a named mutex of
# the session, whatever XDG_RUNTIME_DIR says) and the user's registry, so they run one at
# a time. The dialog's tests run talven.exe too, and find windows and the viewer guard on
# the one desktop (under wine, the X server that scripts/test-windows.sh starts).
set(TALVEN_PROGRAM_TESTS
    "Win32ProgramTest.*:Win32Dialog*.*:Win32ViewerTest.*:MakeCliTest.*:VerifyCliTest.*:*Win32TextProgramTest.*:ListCliTest.*")
gtest_discover_tests(talven_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
  TEST_FILTER "-${TALVEN_PROGRAM_TESTS}")
gtest_discover_tests(talven_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
  TEST_FILTER "${TALVEN_PROGRAM_TESTS}"
  PROPERTIES RESOURCE_LOCK talven_instance)

# The time zone of a process. Wine gives each process the zone that TZ names when it
# starts; Windows ignores TZ in its time-zone functions (there an administrator sets the
# zone with tzutil, and these two cases do not apply). The helper prints the offset now in
# seconds, the daylight bias in minutes, and 1 while daylight saving is in force.
add_test(NAME win32.zone.tokyo COMMAND talven_test_helper zone)
set_tests_properties(win32.zone.tokyo PROPERTIES
  ENVIRONMENT "TZ=Asia/Tokyo" PASS_REGULAR_EXPRESSION "^32400 0 0")
add_test(NAME win32.zone.new_york COMMAND talven_test_helper zone)
set_tests_properties(win32.zone.new_york PROPERTIES
  ENVIRONMENT "TZ=America/New_York" PASS_REGULAR_EXPRESSION "^(-18000 60 0|-14400 60 1)")
