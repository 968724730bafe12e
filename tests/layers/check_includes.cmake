# cmake -DSOURCE_DIR=src -P check_includes.cmake
#
# The layers' fence is their include folders: a layer reaches its own
# headers by bare name and the public ones of the layers below it by
# "tarnwick/layer/file.h". An include that climbs out of its folder
# ("../app/startup.h") walks round it, so none is allowed anywhere in the
# sources.
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH where "${SOURCE_DIR}" "${source}")
    string(APPEND found "  ${where}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes that climb out of their layer's folder:\n${found}")
endif()
