# Names any x87 instruction in the plug-ins' own code outside the two places the host's
# calling convention asks for one, read from the built DLLs and their link maps.
find_program(MINGW_OBJDUMP NAMES i686-w64-mingw32-objdump REQUIRED)
find_program(PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME x87_check
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/x87_check.py ${MINGW_OBJDUMP}
          $<TARGET_FILE:iii_kelvora> ${CMAKE_BINARY_DIR}/camera_plugin/iii_kelvora.map
          "CMakeFiles/iii_kelvora.dir/|libiii_kelvora_parts.a|libkelvora_settings.a|libkelvora_common.a"
          $<TARGET_FILE:gps> ${CMAKE_BINARY_DIR}/route_guide/gps.map
          "CMakeFiles/gps.dir/|libkelvora_common.a")
