# Runs tarnwick-screenshot on the sample log and checks the picture it writes:
# it must be, byte for byte, the one in docs/ that the README shows.
file(REMOVE ${OUT})
# OPTIONS: the viewer's options, put in front of the log, '|' between them.
string(REPLACE "|" ";" options "${OPTIONS}")
set(args ${VIEWER} ${LOG} ${OUT} ${options})
if(SCENE STREQUAL "help")
  list(PREPEND args --help-screen)
endif()
execute_process(COMMAND ${TOOL} ${args} RESULT_VARIABLE status)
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

file(READ ${REFERENCE} committed)
if(NOT svg STREQUAL committed)
  file(STRINGS ${OUT} made_lines)
  file(STRINGS ${REFERENCE} committed_lines)
  list(LENGTH made_lines made_count)
  list(LENGTH committed_lines committed_count)
  set(line 0)
  while(line LESS made_count AND line LESS committed_count)
    list(GET made_lines ${line} made)
    list(GET committed_lines ${line} kept)
    if(NOT made STREQUAL kept)
      break()
    endif()
    math(EXPR line "${line} + 1")
  endwhile()
  set(made "(none)")
  set(kept "(none)")
  if(line LESS made_count)
    list(GET made_lines ${line} made)
  endif()
  if(line LESS committed_count)
    list(GET committed_lines ${line} kept)
  endif()
  math(EXPR line_number "${line} + 1")
  message(FATAL_ERROR
    "${REFERENCE} is not the picture that a run on the sample log makes now "
    "(${OUT}); the first difference is on line ${line_number}:\n"
    "  committed: ${kept}\n"
    "  made now:  ${made}\n"
    "When the change to the screen is meant, make the pictures again with\n"
    "  cmake --build BUILD --target screenshots\n"
    "and commit docs/screenshot.svg and docs/help.svg.")
endif()
