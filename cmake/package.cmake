# SPDX-License-Identifier: MIT
# Debian packages made by CPack (scripts/package.sh): vexo (the game and its data) and, when the
# store is built, vexo-store. Depends come from dpkg-shlibdeps over the installed programs, plus
# what the game finds at run time rather than links: its fonts.
set(CPACK_PACKAGE_NAME vexo)
set(CPACK_PACKAGE_VENDOR "The Vexo developers")
set(CPACK_PACKAGE_CONTACT "The Vexo developers <vexo@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(VEXO_BUILD_STORE)
  list(APPEND CPACK_COMPONENTS_ALL store)
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME vexo)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "zenity")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "vexo-store")
set(CPACK_DEBIAN_GAME_DESCRIPTION "physics puzzle game with a level editor
A level of Vexo is a room of rigid bodies under gravity: click the white
bricks away so that every coloured brick comes to rest in the glowing zone
of a solid of its own colour. Forty levels come with the game; its editor
builds new ones, play-tests them and shares them through a level store.")

set(CPACK_DEBIAN_STORE_PACKAGE_NAME vexo-store)
set(CPACK_DEBIAN_STORE_PACKAGE_SECTION net)
# The gallery's pictures are drawn by the game, found beside vexo-store.
set(CPACK_DEBIAN_STORE_PACKAGE_RECOMMENDS "vexo (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
set(CPACK_DEBIAN_STORE_DESCRIPTION "level store server for the Vexo game
vexo-store keeps the levels that the Vexo editor saves, in 256 numbered
slots and by name, every revision, in SQLite or PostgreSQL. It serves them
over HTTP with a web gallery and administers the same database.")

# The store's systemd unit, under PREFIX/lib/systemd/system (where systemd looks for /usr and
# /usr/local alike), naming vexo-store where this install puts it: the prefix is known only at
# install time (cpack installs to /usr). The TLS proxy example goes with the documents.
if(VEXO_BUILD_STORE)
  install(CODE "
    set(vexo_bindir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    configure_file(\"${VEXO_DIST_DIR}/vexo-store.service.in\" \"${VEXO_DIST_OUT}/install/vexo-store.service\" @ONLY)
    file(INSTALL \"${VEXO_DIST_OUT}/install/vexo-store.service\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
  " COMPONENT store)
  install(FILES ${VEXO_DIST_DIR}/vexo-store.nginx.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vexo-store/examples
    COMPONENT store)
endif()

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_config.cmake)

# Debian's own changelog of the packages (the upstream one is changelog.gz), in each package.
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.Debian.in ${VEXO_DIST_OUT}/changelog.Debian @ONLY)
vexo_gzip(${VEXO_DIST_OUT}/changelog.Debian ${VEXO_DIST_OUT}/changelog.Debian.gz)
add_custom_target(vexo_deb_changelog ALL DEPENDS ${VEXO_DIST_OUT}/changelog.Debian.gz)
foreach(entry ${vexo_doc_packages})
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  install(FILES ${VEXO_DIST_OUT}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component})
endforeach()

include(CPack)
