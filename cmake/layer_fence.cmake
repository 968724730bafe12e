# What the layer checks of the suite (tests/layers/) know of each target that
# the fence holds: the layer folder of src/ its sources stand in, and the
# layers it builds on, which are those it links and theirs in turn.

# fence_layer(TARGET FOLDER): TARGET stands in the layer of src/FOLDER; call
# it after TARGET's links are set. FENCED also lists it for the suite's
# checks of every layer.
function(fence_layer target folder)
  cmake_parse_arguments(FENCE "FENCED" "" "" ${ARGN})
  set(below "")
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(link_folder ${link} TARNWICK_LAYER)
      if(link_folder)
        get_target_property(link_below ${link} TARNWICK_LAYER_BELOW)
        list(APPEND below ${link_folder} ${link_below})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES below)
  list(REMOVE_ITEM below ${folder})
  set_target_properties(${target} PROPERTIES TARNWICK_LAYER ${folder} TARNWICK_LAYER_BELOW "${below}")
  if(FENCE_FENCED)
    set_property(GLOBAL APPEND PROPERTY TARNWICK_FENCED_TARGETS ${target})
  endif()
endfunction()

# fence_table(FILE TARGET...): writes FILE, a script that the checks read,
# with each TARGET's folder, the folders it builds on and its objects.
function(fence_table file)
  set(content "set(FENCE_TARGETS \"${ARGN}\")\n")
  foreach(target IN LISTS ARGN)
    get_target_property(folder ${target} TARNWICK_LAYER)
    get_target_property(below ${target} TARNWICK_LAYER_BELOW)
    string(APPEND content
      "set(FENCE_${target}_LAYER \"${folder}\")\n"
      "set(FENCE_${target}_BELOW \"${below}\")\n"
      "set(FENCE_${target}_OBJECTS \"$<TARGET_OBJECTS:${target}>\")\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
endfunction()
