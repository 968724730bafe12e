# Runs tarnwick-screenshot on the sample log and checks the picture it writes.
file(REMOVE ${OUT})
execute_process(COMMAND ${TOOL} ${VIEWER} ${LOG} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tarnwick-screenshot ended with ${status}")
endif()
file(READ ${OUT} svg)
foreach(expected
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"425\""
    "fill=\"#0000AA\""          # the frame's blue
    ">Tarnwick</text>"          # its title
    ">ALT-H</text>")            # the key hint on the log window
  string(FIND "${svg}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${OUT} lacks ${expected}")
  endif()
endforeach()
