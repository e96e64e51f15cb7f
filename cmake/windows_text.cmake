cmake_minimum_required(VERSION 3.20)
# Text files for players get Windows line ends: Notepad before Windows 10 (1809) shows a
# file with bare LF line ends as one long line.
#
#   include(windows_text.cmake): defines write_windows_text(TEXT OUT)
#   cmake -DIN=FILE -DOUT=FILE -P windows_text.cmake: converts one file

# Writes TEXT to OUT with every line ending in CR LF, whatever ends it had.
function(write_windows_text text out)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\r" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out} "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED IN AND DEFINED OUT)
  file(READ ${IN} text)
  write_windows_text("${text}" ${OUT})
endif()
