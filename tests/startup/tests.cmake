add_sim_test(startup_tests
  ${CMAKE_CURRENT_LIST_DIR}/settings_file_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attach_tests.cpp)
target_link_libraries(startup_tests PRIVATE iii_kelvora_parts)
add_dependencies(startup_tests kelvora_probe)
