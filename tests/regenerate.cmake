# Draws the keyboard picture afresh and compares it with the committed file.
execute_process(COMMAND ${TOOL} ${OUTPUT} RESULT_VARIABLE drawn)
if(NOT drawn EQUAL 0)
  message(FATAL_ERROR "kbdimg failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "crib/KbdImg.bmp is out of date: run tools/kbdimg/regenerate")
endif()
