# The camera probe: the plug-in's parts with exports that stand in for the aiming hook
# (which writes the aim flags the on-foot dispatch and the predicates read).
add_library(camera_probe SHARED ${CMAKE_CURRENT_LIST_DIR}/camera_probe.cpp)
target_link_libraries(camera_probe PRIVATE iii_kelvora_parts)
target_compile_options(camera_probe PRIVATE -fno-exceptions)
set_target_properties(camera_probe PROPERTIES PREFIX "" SUFFIX ".dll"
  RUNTIME_OUTPUT_DIRECTORY ${SIMULATED_HOST_DIR})

file(GLOB CAMERA_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_tests.cpp)
add_sim_test(camera_tests ${CMAKE_CURRENT_LIST_DIR}/camera_test_support.cpp ${CAMERA_TEST_SOURCES})
add_dependencies(camera_tests camera_probe)
# The benchmark times the aiming camera through the probe.
add_dependencies(frame_bench camera_probe)
