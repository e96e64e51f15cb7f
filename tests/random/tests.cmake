# Random host states through every patched site of both plug-ins, under a watchdog.
add_sim_test(random_host_tests
  ${CMAKE_CURRENT_LIST_DIR}/random_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera_random_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guide_random_tests.cpp)
target_compile_options(random_host_tests PRIVATE -O2)
# The camera plug-in's link map names its aim flag, which the test sets to values the
# aiming hook never writes.
target_compile_definitions(random_host_tests PRIVATE
  KELVORA_CAMERA_MAP="Z:${CMAKE_BINARY_DIR}/camera_plugin/iii_kelvora.map")
# The host doubles' trigonometry in SSE2 (as the plug-ins'), so that a seed drives the same
# frames natively and under qemu-i386, whose x87 transcendental instructions differ.
target_link_libraries(random_host_tests PRIVATE kelvora_common kelvora_settings)
