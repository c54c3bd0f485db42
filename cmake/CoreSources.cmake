# The sources of the core: all logic of the making and checking runs, without Qt. The
# program, the tests and the fuzzers build from this one list. Paths are relative to the
# source root.
set(TALVEN_CORE_PORTABLE_SOURCES
  src/text/display_width.cpp
  src/text/text_encoding.cpp
  src/text/utf16.cpp
  src/text/zero_width.cpp
  src/platform/file_io.cpp
  src/platform/read_ahead.cpp
  src/platform/error_map.cpp
  src/platform/command_line.cpp
  src/app/command_line.cpp
  src/app/exit_code.cpp
  src/app/json_writer.cpp
  src/app/outcome_json.cpp
  src/app/windowless_text.cpp
  src/app/application.cpp
  src/settings/profile.cpp
  src/settings/paths.cpp
  src/config/run_config.cpp
  src/messages/messages.cpp
  src/messages/report_strings.cpp
  src/checktable/block_sums.cpp
  src/checktable/measurement.cpp
  src/checktable/table_format.cpp
  src/checktable/check_table.cpp
  src/checktable/fingerprint_pipeline.cpp
  src/checktable/seal_format.cpp
  src/platform/digest.cpp
  src/runs/make_run.cpp
  src/runs/run_check.cpp
  src/runs/run_places.cpp
  src/verify/comparison.cpp
  src/verify/report.cpp
  src/dialog/presentation.cpp
  src/dialog/viewer_launch.cpp
  src/dialog/main_dialog_logic.cpp
  src/viewer/report_display.cpp
  src/viewer/run_viewer.cpp
  src/listing/folder_walk.cpp
  src/listing/list_builder.cpp
)

# The resources: the string table and the dialog templates. A library of their own, built
# position-independent, as the dialog module links them too.
set(TALVEN_RESOURCE_SOURCES
  src/resources/string_table.cpp
  src/resources/load_text.cpp
  src/resources/dialog_templates.cpp
)

# What each operating system implements in files of its own: the platform backend, the
# display probe, the map of the system's error numbers, the code page and the code-page
# converter.
set(TALVEN_CORE_POSIX_SOURCES
  src/platform/posix_platform.cpp
  src/platform/read_ahead_posix.cpp
  src/platform/digest_posix.cpp
  src/platform/processor_posix.cpp
  src/platform/display_posix.cpp
  src/text/code_page_posix.cpp
  src/text/text_encoding_posix.cpp
  src/platform/file_tree_posix.cpp
)
set(TALVEN_CORE_WIN32_SOURCES
  src/platform/win32_platform.cpp
  src/platform/digest_win32.cpp
  src/platform/processor_win32.cpp
  src/platform/display_win32.cpp
  src/text/code_page_win32.cpp
  src/text/wide_text_win32.cpp
  src/text/text_encoding_win32.cpp
  src/platform/file_tree_win32.cpp
)
