# SPDX-License-Identifier: MIT
# Rasterises the SVG art (assets/sprites/*.svg) into PNGs in the build tree at build time, and
# makes the build tree's assets folder (VEXO_BUILD_ASSETS) a complete one: the PNGs and links to
# the source tree's manifest, rooms and example levels. Nothing generated is committed. The
# install puts the same folder, with copies, into VEXO_DATADIR.
#
# One SVG per image, or per frame: NAME.svg, or NAME_0.svg, NAME_1.svg ... for a strip. Each is
# rasterised at the size the manifest gives NAME, so the art is drawn 1:1; an SVG the manifest
# does not name keeps its own size. Images the game always draws enlarged (the editor's tools)
# are rasterised that many times larger (raster_scale.txt: "name factor"), so they stay sharp;
# the renderer fits every image to its manifest size.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: the art is rasterised at build time; install librsvg2-bin")
endif()

set(VEXO_SPRITE_SOURCE_DIR ${CMAKE_SOURCE_DIR}/assets/sprites)
set(VEXO_MANIFEST ${VEXO_SPRITE_SOURCE_DIR}/manifest.txt)
set(VEXO_PNG_DIR ${VEXO_BUILD_ASSETS}/sprites)

# Manifest lines: "name number width height xorigin yorigin frames"; '#' starts a comment.
set(vexo_manifest_lines "")
if(EXISTS ${VEXO_MANIFEST})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VEXO_MANIFEST})
  file(STRINGS ${VEXO_MANIFEST} vexo_manifest_lines)
endif()
foreach(line IN LISTS vexo_manifest_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(REGEX MATCHALL "[^ \t\r]+" words "${line}")
  list(LENGTH words n)
  if(n EQUAL 7)
    list(GET words 0 name)
    list(GET words 2 w)
    list(GET words 3 h)
    if(w MATCHES "^[0-9]+$" AND h MATCHES "^[0-9]+$" AND w GREATER 0 AND h GREATER 0)
      set(vexo_size_${name} ${w} ${h})
    endif()
  endif()
endforeach()

set(VEXO_RASTER_DEFAULT 2)
set(VEXO_RASTER_SCALES ${VEXO_SPRITE_SOURCE_DIR}/raster_scale.txt)
if(EXISTS ${VEXO_RASTER_SCALES})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VEXO_RASTER_SCALES})
  file(STRINGS ${VEXO_RASTER_SCALES} vexo_scale_lines)
  foreach(line IN LISTS vexo_scale_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX MATCHALL "[^ \t\r]+" words "${line}")
    list(LENGTH words n)
    if(n EQUAL 2)
      list(GET words 0 name)
      list(GET words 1 factor)
      if(factor MATCHES "^[1-9][0-9]*$" AND DEFINED vexo_size_${name})
        set(vexo_factor_${name} ${factor})
      endif()
    endif()
  endforeach()
endif()
foreach(line IN LISTS vexo_manifest_lines)
  string(REGEX MATCH "^[^ \t#]+" name "${line}")
  if(name AND DEFINED vexo_size_${name})
    set(factor ${VEXO_RASTER_DEFAULT})
    if(DEFINED vexo_factor_${name})
      set(factor ${vexo_factor_${name}})
    endif()
    list(GET vexo_size_${name} 0 w)
    list(GET vexo_size_${name} 1 h)
    math(EXPR w "${w} * ${factor}")
    math(EXPR h "${h} * ${factor}")
    set(vexo_size_${name} ${w} ${h})
  endif()
endforeach()

file(GLOB VEXO_SVG_SOURCES CONFIGURE_DEPENDS ${VEXO_SPRITE_SOURCE_DIR}/*.svg)
set(VEXO_PNGS "")
foreach(svg ${VEXO_SVG_SOURCES})
  get_filename_component(file ${svg} NAME_WLE)
  # The image a file belongs to: its own name, else the name without a frame suffix.
  set(image ${file})
  if(NOT DEFINED vexo_size_${image} AND file MATCHES "^(.+)_[0-9]+$")
    set(image ${CMAKE_MATCH_1})
  endif()
  set(size_args "")
  if(DEFINED vexo_size_${image})
    list(GET vexo_size_${image} 0 w)
    list(GET vexo_size_${image} 1 h)
    set(size_args --width=${w} --height=${h})
  endif()
  set(png ${VEXO_PNG_DIR}/${file}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXO_PNG_DIR}
    COMMAND ${RSVG_CONVERT} --format=png ${size_args} --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rasterising ${file}.svg"
    VERBATIM)
  list(APPEND VEXO_PNGS ${png})
endforeach()

add_custom_target(vexo_art ALL DEPENDS ${VEXO_PNGS})
add_dependencies(vexo vexo_art)

# The build tree's data folder, beside the programs: links, so edits to rooms and levels count
# without a rebuild.
file(MAKE_DIRECTORY ${VEXO_PNG_DIR})
foreach(item rooms levels sprites/manifest.txt)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/assets/${item} ${VEXO_BUILD_ASSETS}/${item} SYMBOLIC)
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/rooms ${CMAKE_SOURCE_DIR}/assets/levels
  DESTINATION ${VEXO_DATADIR_INSTALL} COMPONENT game)
install(FILES ${VEXO_MANIFEST} ${VEXO_PNGS} DESTINATION ${VEXO_DATADIR_INSTALL}/sprites COMPONENT game)
