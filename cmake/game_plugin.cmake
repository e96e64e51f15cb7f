# A plug-in of the game: a 32-bit DLL named NAME.asi in dist/ that exports nothing, carries
# its runtime and links the routines both plug-ins share (common/). The link map names the
# object file of every piece of code in the stripped DLL (the x87 check tells the plug-in's
# own code from the runtime's by it).
#
#   add_game_plugin(NAME SOURCES...)
function(add_game_plugin name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE kelvora_common)
  target_compile_options(${name} PRIVATE -fno-exceptions)
  # Export nothing: MinGW would otherwise export every symbol of a DLL without dllexport.
  target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols -s
    -Wl,-Map=${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".asi"
    RUNTIME_OUTPUT_DIRECTORY ${DIST_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${DIST_DIR})
endfunction()
