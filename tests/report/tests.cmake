# The start-up reports of both plug-ins (iii_kelvora.log, gps.log).
add_sim_test(report_tests
  ${CMAKE_CURRENT_LIST_DIR}/report_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera_report_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guide_report_tests.cpp)
target_compile_definitions(report_tests PRIVATE KELVORA_VERSION="${PROJECT_VERSION}")
# One case runs the built settings inspector on the same file the plug-in read.
add_dependencies(report_tests kelvora-ini)
