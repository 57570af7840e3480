# Runs the layer check over small source trees and compares its verdict and message with
# what each tree must give. Called by ctest with -DCHECKER=<VorundaLayers.cmake>
# -DFIXTURES=<this folder>/fixtures.
set(cases
  # tree | expected exit | text the output must contain
  "clean|0|every include points downward"
  "scan_includes_lookup|1|scan/tracer.h:3: includes lookup/reply.h"
  "platform_includes_app|1|platform/text.cpp:4: includes app/app_settings.h"
  "resources_includes_scan|1|resources/skin.cpp:2: includes scan/detection_list.h"
  "scan_thread_includes_app|1|scan_thread/scan_thread.cpp:3: includes app/command_line.h"
  "lookup_includes_ui|1|lookup/reply.cpp:1: includes ui/window.h"
  "program_includes_server|1|app/main.cpp:2: includes server/web_text.h"
  "utils_includes_platform|1|utils/text.cpp:3: includes platform/registry.h"
  "reports_includes_ui|1|reports/log.cpp:3: includes ui/results_page.h"
  "ui_includes_app|1|ui/window.cpp:3: includes app/settings_phase.h"
  "controls_mutable_static|1|ui/controls/panel.cpp:5: a static object under ui/controls/ that is not const")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 tree)
  list(GET fields 1 expected_exit)
  list(GET fields 2 expected_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURES}/${tree} -P ${CHECKER}
                  RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps long messages; join the lines before looking for the text.
  string(REGEX REPLACE "[ \n]+" " " output "${out}${err}")
  if(expected_exit EQUAL 0)
    set(exit_ok FALSE)
    if(exit_code EQUAL 0)
      set(exit_ok TRUE)
    endif()
  else()
    set(exit_ok TRUE)
    if(exit_code EQUAL 0)
      set(exit_ok FALSE)
    endif()
  endif()
  string(FIND "${output}" "${expected_text}" at)
  if(NOT exit_ok OR at EQUAL -1)
    string(APPEND failures "\n  ${tree}: exit ${exit_code}, expected ${expected_exit} and \"${expected_text}\"; got: ${output}")
  else()
    message(STATUS "${tree}: exit ${exit_code} as expected")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "Layer check fixtures:${failures}")
endif()
