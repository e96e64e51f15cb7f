# The trigonometry as the plug-ins' compiler builds it gives the same bits as the native
# build that float_math_accuracy measures against mpmath.
add_executable(float_math_probe_win ${CMAKE_CURRENT_LIST_DIR}/float_math_probe.cpp)
target_link_libraries(float_math_probe_win PRIVATE kelvora_common)
set_target_properties(float_math_probe_win PROPERTIES OUTPUT_NAME float_math_probe)
if(NATIVE_BUILD_DIR)
  string(REPLACE ";" " " WINE_RUN_LINE "${WINE_RUN}")
  find_program(PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  add_test(NAME float_math_same_bits
    COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/float_math_check.py --compare-only
            ${NATIVE_BUILD_DIR}/tests/native/float_math_probe
            "${WINE_RUN_LINE} --expect-line ^float.math.probe:.done $<TARGET_FILE:float_math_probe_win> Z:{in} Z:{out}")
  set_tests_properties(float_math_same_bits PROPERTIES
    ENVIRONMENT "${WINE_ENVIRONMENT}" TIMEOUT ${WINE_TEST_TIMEOUT} LABELS wine)
endif()
