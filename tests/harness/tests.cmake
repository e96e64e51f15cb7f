# Self-checks of the test runner: programs that end in the ways seen under emulation (a
# failure followed by exit status 0, exit status 0 before GoogleTest's summary), run
# exactly as the real entries are. Each entry passes only when the runner's verdict names
# the failure it was built to show.
add_library(runner_selfcheck SHARED ${CMAKE_CURRENT_LIST_DIR}/selfcheck.cpp
  ${PROJECT_SOURCE_DIR}/tests/sim/quiet_debug_output.cpp)
target_link_libraries(runner_selfcheck PRIVATE gtest)
add_dependencies(runner_selfcheck simhost)

function(add_runner_selfcheck name filter verdict)
  add_test(NAME ${name}
    COMMAND ${WINE_RUN} $<TARGET_FILE:simhost> $<TARGET_FILE:runner_selfcheck>
            --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${WINE_ENVIRONMENT}" TIMEOUT ${WINE_TEST_TIMEOUT} LABELS wine
    PASS_REGULAR_EXPRESSION "runner: FAILED ${verdict}")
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

# Exceptions that Wine raises and handles inside a test program (a guarded read of an
# unmapped address, debug output without a debugger) leave it running, on both ways of
# running 32-bit code. This entry must pass.
add_test(NAME runner_survives_handled_exceptions
  COMMAND ${WINE_RUN} $<TARGET_FILE:simhost> $<TARGET_FILE:runner_selfcheck>
          --gtest_filter=RunnerSelfCheck.ExceptionsRaisedInsideWineAreHandled)
set_tests_properties(runner_survives_handled_exceptions PROPERTIES
  ENVIRONMENT "${WINE_ENVIRONMENT}" TIMEOUT ${WINE_TEST_TIMEOUT} LABELS wine)
