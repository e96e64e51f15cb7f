# Self-checks of the test runner: programs that end in the ways seen under emulation (a
# failure followed by exit status 0, exit status 0 before GoogleTest's summary, a crash
# before the first test), run exactly as the real entries are. Each entry passes only when
# the runner's verdict names the failure it was built to show.
add_library(runner_selfcheck SHARED ${CMAKE_CURRENT_LIST_DIR}/selfcheck.cpp
  ${PROJECT_SOURCE_DIR}/simulated_host/quiet_debug_output.cpp)
target_link_libraries(runner_selfcheck PRIVATE gtest)
add_dependencies(runner_selfcheck simhost)

# A program in which a test started is never started again: no "retried:" line.
function(add_runner_selfcheck name filter verdict)
  add_test(NAME ${name}
    COMMAND ${WINE_RUN} $<TARGET_FILE:simhost> $<TARGET_FILE:runner_selfcheck>
            --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${WINE_ENVIRONMENT}" TIMEOUT ${WINE_TEST_TIMEOUT} LABELS wine
    PASS_REGULAR_EXPRESSION "runner: FAILED ${verdict}" FAIL_REGULAR_EXPRESSION "retried:")
endfunction()

# A failing test, GoogleTest's summary, then exit status 0.
add_runner_selfcheck(runner_reports_failure_with_status_0
  "RunnerSelfCheck.Passes:RunnerSelfCheck.FailsOnce" "1 of 2 tests failed")
# A failing test, then the process ends with status 0 before the summary.
add_runner_selfcheck(runner_reports_failure_then_early_end
  "RunnerSelfCheck.FailsOnce:RunnerSelfCheck.EndsProcessWithStatus0" "GoogleTest wrote no report")
# Passing tests, then the process ends with status 0 before the summary.
add_runner_selfcheck(runner_reports_early_end
  "RunnerSelfCheck.Passes:RunnerSelfCheck.EndsProcessWithStatus0" "GoogleTest wrote no report")
# A test crashes: the program ends at once with Wine's line on the exception, and no
# debugger prints its backtrace (under qemu-i386 winedbg hangs instead).
add_runner_selfcheck(runner_reports_crash_in_a_test
  "RunnerSelfCheck.Passes:RunnerSelfCheck.CrashesInATest" "GoogleTest wrote no report")
set_tests_properties(runner_reports_crash_in_a_test PROPERTIES
  FAIL_REGULAR_EXPRESSION "retried:;Backtrace:")

# A test waits for ever: the runner stops the program once its Wine processes have used no
# processor time for the stall limit (10 s here), long before the runner's time limit and
# ctest's.
add_runner_selfcheck(runner_reports_stalled_program
  "RunnerSelfCheck.Passes:RunnerSelfCheck.WaitsForEver" "the program stalled")
set_tests_properties(runner_reports_stalled_program PROPERTIES TIMEOUT 120
  ENVIRONMENT "${WINE_ENVIRONMENT};KELVORA_STALL_LIMIT=10")

# The program crashes before GoogleTest starts, on its first start only: the runner says
# that it starts it again and passes it on the second start.
add_test(NAME runner_retries_start_up_failure
  COMMAND ${WINE_RUN} $<TARGET_FILE:simhost> $<TARGET_FILE:runner_selfcheck>
          --crash-before-tests-on-first-start --gtest_filter=RunnerSelfCheck.Passes)
string(CONCAT crashed_then_retried_and_passed "first start: crashing[^\n]*\n(.*\n)?"
  "retried: (emulated )?start-up failed: [^\n]*\n(.*\n)?runner: PASSED 1 tests ran")
set_tests_properties(runner_retries_start_up_failure PROPERTIES
  ENVIRONMENT "${WINE_ENVIRONMENT}" TIMEOUT ${WINE_TEST_TIMEOUT} LABELS wine
  PASS_REGULAR_EXPRESSION "${crashed_then_retried_and_passed}")

# Exceptions that Wine raises and handles inside a test program (a guarded read of an
# unmapped address, debug output without a debugger) leave it running, on both ways of
# running 32-bit code. This entry must pass.
add_test(NAME runner_survives_handled_exceptions
  COMMAND ${WINE_RUN} $<TARGET_FILE:simhost> $<TARGET_FILE:runner_selfcheck>
          --gtest_filter=RunnerSelfCheck.ExceptionsRaisedInsideWineAreHandled)
set_tests_properties(runner_survives_handled_exceptions PROPERTIES
  ENVIRONMENT "${WINE_ENVIRONMENT}" TIMEOUT ${WINE_TEST_TIMEOUT} LABELS wine)

# How the Wine prefix is created when wineboot fails or hangs (stand-ins, no Wine process).
add_test(NAME wine_prefix_creation
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/prefix_checks.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(wine_prefix_creation PROPERTIES TIMEOUT 120 LABELS harness)

# How the package step waits for another program that holds the package manager's lock
# (stand-ins for dpkg-query and apt-get, a lock file of its own).
add_test(NAME package_lock_wait
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/package_lock_checks.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(package_lock_wait PROPERTIES TIMEOUT 120 LABELS harness)

# ./kelvora-ini.sh, which runs the players' inspector under Wine on any machine.
add_test(NAME inspector_script
  COMMAND ${PROJECT_SOURCE_DIR}/tests/harness/kelvora_ini_script_checks.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(inspector_script PROPERTIES
  ENVIRONMENT "${WINE_ENVIRONMENT}" TIMEOUT ${WINE_TEST_TIMEOUT} LABELS wine)
