# SPDX-License-Identifier: MIT
# What a desktop needs besides the programs: the menu entry, the AppStream metadata, the icon in
# the hicolor theme (rasterised from the window icon's art), the manual pages and the package
# documents (copyright, changelog). Manual pages and the changelog go compressed, as Debian keeps them.
set(VEXO_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(VEXO_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
set(VEXO_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/sprites/spr_vexo_icon.svg)
find_program(GZIP gzip REQUIRED)

set(vexo_dist_outputs "")
foreach(size 16 24 32 48 64 128 256 512)
  set(png ${VEXO_DIST_OUT}/icons/${size}x${size}/vexo.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VEXO_DIST_OUT}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --format=png --width=${size} --height=${size} --output=${png} ${VEXO_ICON_SVG}
    DEPENDS ${VEXO_ICON_SVG}
    COMMENT "Rasterising the ${size}x${size} icon"
    VERBATIM)
  list(APPEND vexo_dist_outputs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES ${VEXO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME vexo.svg COMPONENT game)

# Compressed with no name or time inside, so the same sources give the same bytes.
function(vexo_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
endfunction()

configure_file(${VEXO_DIST_DIR}/vexo.6.in ${VEXO_DIST_OUT}/vexo.6 @ONLY)
configure_file(${VEXO_DIST_DIR}/vexo-store.1.in ${VEXO_DIST_OUT}/vexo-store.1 @ONLY)
vexo_gzip(${VEXO_DIST_OUT}/vexo.6 ${VEXO_DIST_OUT}/vexo.6.gz)
vexo_gzip(${VEXO_DIST_OUT}/vexo-store.1 ${VEXO_DIST_OUT}/vexo-store.1.gz)
vexo_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${VEXO_DIST_OUT}/changelog.gz)
list(APPEND vexo_dist_outputs ${VEXO_DIST_OUT}/vexo.6.gz ${VEXO_DIST_OUT}/changelog.gz)
install(FILES ${VEXO_DIST_OUT}/vexo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
if(VEXO_BUILD_STORE)
  list(APPEND vexo_dist_outputs ${VEXO_DIST_OUT}/vexo-store.1.gz)
  install(FILES ${VEXO_DIST_OUT}/vexo-store.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT store)
endif()
add_custom_target(vexo_dist ALL DEPENDS ${vexo_dist_outputs})

install(FILES ${VEXO_DIST_DIR}/vexo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${VEXO_DIST_DIR}/io.github.vexo.Vexo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT game)

# Each package carries its own documents folder (share/doc/PACKAGE), as Debian wants.
set(vexo_doc_packages game:vexo)
if(VEXO_BUILD_STORE)
  list(APPEND vexo_doc_packages store:vexo-store)
endif()
foreach(entry ${vexo_doc_packages})
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  install(FILES ${VEXO_DIST_DIR}/copyright ${VEXO_DIST_OUT}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
