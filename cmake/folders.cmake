# SPDX-License-Identifier: MIT
# One library per source folder, linked to the folders it builds on and to nothing else.
#
# A folder's headers are reachable only through its own library: each library's include root is
# build/include/FOLDER, which holds just a link FOLDER -> src/FOLDER, so "#include "play/x.hpp""
# resolves only in targets that link vexo_play, directly or through a folder that builds on it.
# An include of a folder that is not a declared dependency stops the compiler ("No such file or
# directory"), so target_link_libraries is the layout, and the build is what checks it.
#
# Game code registers its entity types statically, so every folder library is linked whole
# (WHOLE_ARCHIVE): no unreferenced type is ever dropped. vexo_link() links folder libraries that way.

# Links the folder libraries (by folder name) to a target, each linked whole.
function(vexo_link target scope)
  foreach(folder ${ARGN})
    target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,vexo_${folder}>")
  endforeach()
endfunction()

# vexo_folder_library(FOLDER [FOLDERS folder...] [LIBRARIES lib...] [SOURCES extra...] [EXCLUDE file...])
# builds src/FOLDER/*.cpp (recursively) as vexo_FOLDER, building on FOLDERS and LIBRARIES.
function(vexo_folder_library folder)
  cmake_parse_arguments(arg "" "" "FOLDERS;LIBRARIES;SOURCES;EXCLUDE" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(file ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${dir}/${file})
  endforeach()
  add_library(vexo_${folder} STATIC ${sources} ${arg_SOURCES})
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${dir} ${root}/${folder} SYMBOLIC)
  target_include_directories(vexo_${folder} PUBLIC ${root})
  vexo_link(vexo_${folder} PUBLIC ${arg_FOLDERS})
  if(arg_LIBRARIES)
    target_link_libraries(vexo_${folder} PUBLIC ${arg_LIBRARIES})
  endif()
endfunction()
