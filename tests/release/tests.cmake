add_sim_test(release_tests ${CMAKE_CURRENT_LIST_DIR}/version_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../report/report_test_support.cpp)
target_link_libraries(release_tests PRIVATE version)
target_compile_definitions(release_tests PRIVATE
  KELVORA_VERSION="${PROJECT_VERSION}"
  KELVORA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  KELVORA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  KELVORA_VERSION_PATCH=${PROJECT_VERSION_PATCH})
add_dependencies(release_tests kelvora-ini player_package)

# Two builds of the release in two other folders, one after the other, give the same bytes.
add_test(NAME release_same_bytes
  COMMAND ${PROJECT_SOURCE_DIR}/tests/release/same_bytes.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/same-bytes)
set_tests_properties(release_same_bytes PROPERTIES TIMEOUT 1800 LABELS release)
