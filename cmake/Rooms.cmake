# Rooms and their doors. A room's public headers are under include/vexakey/<room>/ and
# are included by that path; everything else of the room is in its src/ folder, which
# only the room's own targets (and its tests) have on their include path.

# A room's tests may include its private headers: the room library's src/ folder.
function(vexakey_room_tests target)
  foreach(room_library IN LISTS ARGN)
    get_target_property(_room_folder ${room_library} SOURCE_DIR)
    target_include_directories(${target} PRIVATE ${_room_folder}/src)
  endforeach()
endfunction()

# The room a folder of the tree belongs to: client/<room> and tools/<room>, else the
# top folder (base, platform, tokensim, transport, tokenlib). Tests of a room live under
# tests/ at the same path. Empty for folders outside every room.
function(_vexakey_room_of folder out)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${folder})
  string(REGEX REPLACE "^tests/" "" _rel "${_rel}")
  if(_rel MATCHES "^(client|tools)/([^/]+)")
    set(${out} "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}" PARENT_SCOPE)
  elseif(_rel MATCHES "^(base|platform|tokensim|transport|tokenlib)(/|$)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The floor of a room: a room uses rooms on its own floor or below, never above.
function(_vexakey_floor_of room out)
  if(room STREQUAL "base")
    set(_floor 1)
  elseif(room MATCHES "^(platform|tokensim)$")
    set(_floor 2)
  elseif(room STREQUAL "transport")
    set(_floor 3)
  elseif(room STREQUAL "tokenlib")
    set(_floor 4)
  elseif(room MATCHES "^client/")
    set(_floor 5)
  else()
    set(_floor 6)  # tools/ and packaging/
  endif()
  set(${out} ${_floor} PARENT_SCOPE)
endfunction()

# A product target (not a test's, a benchmark's or a fuzz target's) links nothing of a
# room on a floor above its own: the headers it may include come with what it links.
function(_vexakey_check_floors target room)
  _vexakey_floor_of("${room}" _floor)
  get_target_property(_links ${target} LINK_LIBRARIES)
  get_target_property(_offered ${target} INTERFACE_LINK_LIBRARIES)
  foreach(_link IN LISTS _links _offered)
    if(_link MATCHES "^\\$<" OR NOT TARGET "${_link}")
      continue()
    endif()
    get_target_property(_aliased ${_link} ALIASED_TARGET)
    if(_aliased)
      set(_link ${_aliased})
    endif()
    get_target_property(_imported ${_link} IMPORTED)
    if(_imported)
      continue()
    endif()
    get_target_property(_link_folder ${_link} SOURCE_DIR)
    _vexakey_room_of(${_link_folder} _link_room)
    if(_link_room STREQUAL "")
      continue()  # the project-wide compile settings
    endif()
    _vexakey_floor_of("${_link_room}" _link_floor)
    if(_link_floor GREATER _floor)
      message(FATAL_ERROR "${target} (${room}, floor ${_floor}) uses ${_link} (${_link_room}, floor ${_link_floor}): "
                          "a room uses rooms on its own floor or below")
    endif()
  endforeach()
endfunction()

function(_vexakey_targets_of folder out)
  get_property(_targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subfolders)
    _vexakey_targets_of(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Refuses a reach into another room's private folder: no target offers a src/ folder to
# the targets that link it, only a room's own targets and its tests have its src/ on
# their include path, and no include line climbs out of its folder or names a src/.
# Refuses a room that uses one on a floor above it, too.
function(vexakey_check_doors)
  _vexakey_targets_of(${PROJECT_SOURCE_DIR} _targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_folder ${_target} SOURCE_DIR)
    _vexakey_room_of(${_folder} _own_room)
    file(RELATIVE_PATH _rel_folder ${PROJECT_SOURCE_DIR} ${_folder})
    if(NOT _rel_folder MATCHES "^(tests|fuzz|bench)(/|$)")
      _vexakey_check_floors(${_target} "${_own_room}")
    endif()
    get_target_property(_offered ${_target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(_dir IN LISTS _offered)
      if(_dir MATCHES "/src$")
        message(FATAL_ERROR "${_target} offers its private folder ${_dir} to the targets that link it; "
                            "a room's door is its include/ folder")
      endif()
    endforeach()
    get_target_property(_dirs ${_target} INCLUDE_DIRECTORIES)
    foreach(_dir IN LISTS _dirs)
      if(_dir MATCHES "^${PROJECT_SOURCE_DIR}/.*/src$")
        _vexakey_room_of(${_dir} _dir_room)
        if(NOT _dir_room STREQUAL _own_room)
          message(FATAL_ERROR "${_target} (${_own_room}) reaches into the private folder ${_dir} of ${_dir_room}")
        endif()
      endif()
    endforeach()
  endforeach()
  file(GLOB_RECURSE _sources RELATIVE ${PROJECT_SOURCE_DIR}
       base/*.h base/*.cpp platform/*.h platform/*.cpp tokensim/*.h tokensim/*.cpp transport/*.h transport/*.cpp
       tokenlib/*.h tokenlib/*.cpp client/*.h client/*.cpp client/*.in tools/*.h tools/*.cpp
       tests/*.h tests/*.cpp fuzz/*.cpp bench/*.h bench/*.cpp packaging/*.cpp)
  foreach(_source IN LISTS _sources)
    file(STRINGS ${PROJECT_SOURCE_DIR}/${_source} _reaches REGEX "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*/)?(\\.\\.|src)/")
    if(_reaches)
      message(FATAL_ERROR "${_source}: ${_reaches}: include a room's header through its door, "
                          "\"vexakey/<room>/<header>\"")
    endif()
  endforeach()
endfunction()
