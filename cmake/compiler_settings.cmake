# The language level, the default build type and the warnings that every
# part of the project is built with, the viewer and the tools that can also
# be built on their own alike.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

option(TARNWICK_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
# What clang warns of beyond gcc's set: a comma where a semicolon was meant.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wcomma)
  # Its debug information in DWARF 4: valgrind (3.19, Debian 12) cannot read
  # the DWARF 5 that clang 14 writes, and gives up before the program starts.
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gdwarf-4>)
endif()
if(TARNWICK_WERROR)
  add_compile_options(-Werror)
endif()
