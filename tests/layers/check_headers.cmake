# cmake -DTABLE=FILE -DSOURCE_DIR=src -DBUILD_DIR=DIR [-DONLY=TARGET] -P check_headers.cmake
#
# Every header an object of the layers was built from, as its compiler wrote
# them down in the object's dependency file, must be one of its own layer's
# or a public one (FOLDER/include/) of a layer it builds on. What a source
# wrote to reach a header does not matter, so "../", a macro and an
# absolute path are all seen. TABLE (from fence_table) names the targets,
# their layers and their objects; ONLY checks one of them.
cmake_minimum_required(VERSION 3.20)
include(${TABLE})
file(REAL_PATH "${SOURCE_DIR}" source_dir)
get_filename_component(project_dir "${source_dir}" DIRECTORY)
if(ONLY)
  set(FENCE_TARGETS ${ONLY})
endif()

# dependencies(OBJECT OUT): the files OBJECT was built from, source first:
# the Makefile generators keep the compiler's file beside the object, Ninja
# keeps them in its own log.
function(dependencies object out)
  if(EXISTS "${object}.d")
    file(READ "${object}.d" text)
    string(REPLACE "\\\n" " " text "${text}")
    set(after ": ")
  elseif(EXISTS "${BUILD_DIR}/build.ninja")
    file(RELATIVE_PATH relative "${BUILD_DIR}" "${object}")
    cmake_path(SET relative NORMALIZE "${relative}")
    execute_process(COMMAND ninja -t deps "${relative}" WORKING_DIRECTORY "${BUILD_DIR}"
      OUTPUT_VARIABLE text)
    set(after "\n")
  else()
    message(FATAL_ERROR "No dependency file for ${object}: build it first.")
  endif()
  # What comes before is the object itself.
  string(FIND "${text}" "${after}" at)
  string(LENGTH "${after}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${text}" ${at} -1 text)
  string(REGEX MATCHALL "[^ \t\r\n]+" files "${text}")
  if(NOT files)
    message(FATAL_ERROR "No dependencies recorded for ${object}: build it first.")
  endif()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

set(found "")
foreach(target IN LISTS FENCE_TARGETS)
  set(own "${FENCE_${target}_LAYER}")
  set(below "${FENCE_${target}_BELOW}")
  foreach(object IN LISTS FENCE_${target}_OBJECTS)
    dependencies("${object}" files)
    list(POP_FRONT files source)
    file(RELATIVE_PATH source "${project_dir}" "${source}")
    foreach(file IN LISTS files)
      if(NOT IS_ABSOLUTE "${file}")
        set(file "${BUILD_DIR}/${file}")
      endif()
      # Resolved once for each file: most are the C library's, in every object.
      if(NOT DEFINED "real_${file}")
        file(REAL_PATH "${file}" "real_${file}")
      endif()
      set(real "${real_${file}}")
      string(FIND "${real}" "${source_dir}/" at)
      if(NOT at EQUAL 0)
        continue()
      endif()
      file(RELATIVE_PATH inside "${source_dir}" "${real}")
      string(REGEX MATCH "^[^/]+" folder "${inside}")
      if(folder STREQUAL own)
        continue()
      endif()
      if(NOT folder IN_LIST below)
        string(APPEND found "  ${source} (${target}) uses src/${inside}, a header of ${folder}, which ${own} does not build on\n")
      elseif(NOT inside MATCHES "^${folder}/include/tarnwick/${folder}/")
        string(APPEND found "  ${source} (${target}) uses src/${inside}, a private header of ${folder}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Headers from outside the layers' fence:\n${found}")
endif()
