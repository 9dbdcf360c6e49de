# The wire command matcher's fuzz target (included by this folder's CMakeLists.txt).
zelkor_fuzz_target(wire_line_fuzz SOURCES
  tests/fuzz/wire_line_fuzz.cpp wire/command_table.cpp wire/menu_blocks.cpp wire/wire_text.cpp
  common/text_scan.cpp)

# The window commands' readers (WINOPEN fields, WINOP operations).
zelkor_fuzz_target(windows_fuzz SOURCES
  tests/fuzz/windows_fuzz.cpp windows/winopen_fields.cpp windows/window_ops.cpp
  windows/screens.cpp common/text_scan.cpp common/json_text.cpp wire/wire_text.cpp
  common/file_url.cpp launcher/command_line.cpp)
