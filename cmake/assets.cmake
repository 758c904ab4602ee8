# Rasterises the SVG art (assets/sprites/*.svg) into PNGs in the build tree at build time.
# Nothing generated is committed; the program reads the PNGs from VEXO_BUILD_ASSETS.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: the art is rasterised at build time; install librsvg2-bin")
endif()

file(GLOB VEXO_SVG_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sprites/*.svg)
set(VEXO_PNG_DIR ${VEXO_BUILD_ASSETS}/sprites)
set(VEXO_PNGS "")
foreach(svg ${VEXO_SVG_SOURCES})
  get_filename_component(name ${svg} NAME_WE)
  set(png ${VEXO_PNG_DIR}/${name}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXO_PNG_DIR}
    COMMAND ${RSVG_CONVERT} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rasterising ${name}.svg"
    VERBATIM)
  list(APPEND VEXO_PNGS ${png})
endforeach()

add_custom_target(vexo_art ALL DEPENDS ${VEXO_PNGS})
add_dependencies(vexo vexo_art)
