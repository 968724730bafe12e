# cmake -DBUILD_DIR=DIR -DTARGET=T -DTABLE=FILE -DSOURCE_DIR=src -DNM=nm -DCHECKS=DIR -P try_fence.cmake
#
# A try at walking round the fence: builds TARGET, one object, then runs the
# header and call checks on it. Each step prints what stopped it; the test
# around it names the message it expects.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${TARGET} did not build")
endif()
foreach(check IN ITEMS check_headers check_calls)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${TABLE} -DSOURCE_DIR=${SOURCE_DIR} -DBUILD_DIR=${BUILD_DIR}
      -DNM=${NM} -DONLY=${TARGET} -P ${CHECKS}/${check}.cmake
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${TARGET} is stopped by ${check}")
  endif()
endforeach()
message(FATAL_ERROR "${TARGET} walked round the fence")
