# The floors of the code, lowest first, and what each target may include.
#
#   zet_floor(<target> [FLOOR <folder>] [ALLOWED <folder>...])
#
# The target's include path gets one folder of its own in the build tree, holding a link to each
# folder it may see: its FLOOR and the ALLOWED ones. Includes keep their "engine/x.h" form, and
# one of a folder that is not linked there fails to compile. A FLOOR may only allow floors below
# it; the front ends (ui, cli, tools, bench) never see one another. A target without a FLOOR
# (tests, fuzz programs) sees exactly what it names.
#
# A new floor: add its folder to ZET_FLOOR_ORDER at its height, then in its CMakeLists.txt
#   zet_floor(zet_lists FLOOR lists ALLOWED engine archive calc)
# and add it to the ALLOWED of the targets above it that use it.
set(ZET_FLOOR_ORDER engine archive calc lists)
set(ZET_FRONT_ENDS ui cli tools bench)

function(_zet_floor_height folder out)
  list(FIND ZET_FLOOR_ORDER ${folder} height)
  if(height LESS 0)
    list(FIND ZET_FRONT_ENDS ${folder} front)
    if(front LESS 0)
      message(FATAL_ERROR "zet_floor: \"${folder}\" is no floor (${ZET_FLOOR_ORDER};${ZET_FRONT_ENDS})")
    endif()
    list(LENGTH ZET_FLOOR_ORDER height)
  endif()
  set(${out} ${height} PARENT_SCOPE)
endfunction()

function(zet_floor target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FLOOR" "ALLOWED")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zet_floor(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(arg_FLOOR)
    _zet_floor_height(${arg_FLOOR} own)
    foreach(folder IN LISTS arg_ALLOWED)
      _zet_floor_height(${folder} below)
      if(NOT below LESS own)
        message(FATAL_ERROR "zet_floor(${target}): ${arg_FLOOR}/ may not include ${folder}/")
      endif()
    endforeach()
  endif()

  set(view ${CMAKE_BINARY_DIR}/floors/${target})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder IN LISTS arg_FLOOR arg_ALLOWED)
    _zet_floor_height(${folder} ignored)  # a misspelt name fails here, not as a missing header
    # A floor not written yet (a branch that adds it later) is a link to nothing: harmless.
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
endfunction()
