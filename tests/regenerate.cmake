# Draws committed pictures afresh with their build-time tool and compares each
# with its committed file.
#   TOOL        the tool; it takes the paths to write as its arguments
#   OUTPUTS     where to draw them, one per committed file
#   COMMITTED   the committed files, relative to SOURCE_DIR
#   REGENERATE  the script that rewrites them
execute_process(COMMAND ${TOOL} ${OUTPUTS} RESULT_VARIABLE drawn)
if(NOT drawn EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed")
endif()
foreach(output committed IN ZIP_LISTS OUTPUTS COMMITTED)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${output} ${SOURCE_DIR}/${committed}
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${committed} is out of date: run ${REGENERATE}")
  endif()
endforeach()
