# cmake -DTABLE=FILE -DNM=nm [-DONLY=TARGET] -P check_calls.cmake
#
# No layer calls into a layer it does not build on: every symbol an object
# of a layer leaves undefined must be defined in its own layer, in one it
# builds on, or outside the layers (the C, C++ and terminfo libraries). A
# function of an upper layer declared by hand in a lower one builds, and
# even links into the viewer; this check is what sees it. TABLE (from
# fence_table) names the targets, their layers and their objects; ONLY
# checks one of them, against the definitions of all.
cmake_minimum_required(VERSION 3.20)
include(${TABLE})
set(checked "${FENCE_TARGETS}")
if(ONLY)
  set(checked ${ONLY})
endif()

# symbols(TARGET DEFINED UNDEFINED): the external symbols TARGET's objects
# define (weak ones left out: an inline function or a template is defined
# in every object that uses it) and those they leave undefined.
function(symbols target defined undefined)
  execute_process(COMMAND ${NM} -P -g ${FENCE_${target}_OBJECTS}
    OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read the objects of ${target}: build it first.")
  endif()
  set(strong "")
  set(wanted "")
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ([A-Za-z])( |$)")
      set(symbol "${CMAKE_MATCH_1}")
      set(type "${CMAKE_MATCH_2}")
      if(type MATCHES "^[Uw]$")
        list(APPEND wanted "${symbol}")
      elseif(type MATCHES "^[A-TX-Z]$")
        list(APPEND strong "${symbol}")
      endif()
    endif()
  endforeach()
  set(${defined} "${strong}" PARENT_SCOPE)
  set(${undefined} "${wanted}" PARENT_SCOPE)
endfunction()

# The folders that define each symbol, from every target.
foreach(target IN LISTS FENCE_TARGETS)
  symbols(${target} defined undefined_${target})
  foreach(symbol IN LISTS defined)
    set(folders "${defined_in_${symbol}}")
    list(APPEND folders "${FENCE_${target}_LAYER}")
    list(REMOVE_DUPLICATES folders)
    set("defined_in_${symbol}" "${folders}")
  endforeach()
endforeach()

set(found "")
foreach(target IN LISTS checked)
  set(reachable "${FENCE_${target}_LAYER}" ${FENCE_${target}_BELOW})
  list(REMOVE_DUPLICATES undefined_${target})
  foreach(symbol IN LISTS undefined_${target})
    set(folders "${defined_in_${symbol}}")
    if(NOT folders)
      continue()
    endif()
    set(unreachable "${folders}")
    list(REMOVE_ITEM unreachable ${reachable})
    if(unreachable STREQUAL folders)
      execute_process(COMMAND c++filt "${symbol}" OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(REPLACE ";" ", " unreachable "${unreachable}")
      string(APPEND found "  ${target} (${FENCE_${target}_LAYER}) calls ${name}, defined only in ${unreachable}, which it does not build on\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Calls from a layer to one it does not build on:\n${found}")
endif()
