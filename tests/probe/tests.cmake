# The probe DLL: the plug-in's start-up and host-writing routines with exports for tests.
add_library(kelvora_probe SHARED ${CMAKE_CURRENT_LIST_DIR}/probe.cpp)
target_link_libraries(kelvora_probe PRIVATE iii_kelvora_parts)
set_target_properties(kelvora_probe PROPERTIES PREFIX "" SUFFIX ".dll"
  RUNTIME_OUTPUT_DIRECTORY ${SIMULATED_HOST_DIR})
