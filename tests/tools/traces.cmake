# The trace container tool and the shipped container it makes.
if(TARGET vorunda-traces)
  add_test(NAME vorunda_traces_tool
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/traces_tool_test.sh $<TARGET_FILE:vorunda-traces>)
  add_test(NAME vorunda_traces_shipped_container_reproducible
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/traces_shipped_container.sh ${VORUNDA_PYTHON} $<TARGET_FILE:vorunda-traces>
                   ${CMAKE_SOURCE_DIR}/tools/traces/generate_trace_list.py ${CMAKE_SOURCE_DIR}/data/traces.bin)
endif()
