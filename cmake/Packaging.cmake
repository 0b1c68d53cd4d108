# Installing and packaging: `cmake --install` lays out a desktop installation under the prefix,
# `cpack -G DEB` (in the build directory) turns it into botblocks_<version>_<arch>.deb.
#
#   bin/                          botblocks, botblocks-robot, botblocks-dl, botblocks-pack
#   share/botblocks/              the packaged data (resources with their packed manifest)
#   share/applications/           the desktop entry (menu, project files open with the app)
#   share/metainfo/               the AppStream description
#   share/mime/packages/          the project file type, known by its first JSON member
#   share/icons/hicolor/          the icon, as SVG and as PNG in the usual sizes
#   share/man/man1/               a manual page per program, made from its --help
#   share/doc/botblocks/          copyright and changelog
include(GNUInstallDirs)

set(BOTBLOCKS_APP_ID org.botblocks.Botblocks)
set(pkg_src ${PROJECT_SOURCE_DIR}/packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS botblocks botblocks-robot botblocks-dl botblocks-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/botblocks
  PATTERN ".git*" EXCLUDE)

set(BOTBLOCKS_VERSION ${PROJECT_VERSION})
configure_file(${pkg_src}/${BOTBLOCKS_APP_ID}.metainfo.xml.in ${pkg_out}/${BOTBLOCKS_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkg_src}/changelog.in ${pkg_out}/changelog @ONLY)
install(FILES ${pkg_src}/${BOTBLOCKS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg_out}/${BOTBLOCKS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg_src}/${BOTBLOCKS_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${pkg_src}/icons/${BOTBLOCKS_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${pkg_src}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Made at build time when the tools are there (scripts/install-deps installs them).
find_program(RSVG_CONVERT rsvg-convert)
find_program(HELP2MAN help2man)
find_program(GZIP_PROGRAM gzip)
set(pkg_made)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${pkg_out}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${pkg_out}/changelog > ${pkg_out}/changelog.gz
    DEPENDS ${pkg_src}/changelog.in VERBATIM)
  list(APPEND pkg_made ${pkg_out}/changelog.gz)
  install(FILES ${pkg_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
if(RSVG_CONVERT)
  foreach(size 16 32 48 64 128 256)
    set(png ${pkg_out}/icons/${size}x${size}/${BOTBLOCKS_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${pkg_src}/icons/${BOTBLOCKS_APP_ID}.svg -o ${png}
      DEPENDS ${pkg_src}/icons/${BOTBLOCKS_APP_ID}.svg VERBATIM)
    list(APPEND pkg_made ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
if(HELP2MAN AND GZIP_PROGRAM)
  set(man_botblocks "program an educational robot with blocks")
  set(man_botblocks-robot "a virtual robot controller for botblocks")
  set(man_botblocks-dl "compile botblocks projects to robot download files")
  set(man_botblocks-pack "pack botblocks resources: bundles, manifests, version files")
  foreach(prog botblocks botblocks-robot botblocks-dl botblocks-pack)
    set(page ${pkg_out}/man/${prog}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/man
      COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen
              ${HELP2MAN} --no-info --no-discard-stderr --name "${man_${prog}}" --section 1
              --output ${page} $<TARGET_FILE:${prog}>
      COMMAND ${GZIP_PROGRAM} -9nf ${page}
      DEPENDS ${prog} VERBATIM)
    list(APPEND pkg_made ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()
add_custom_target(botblocks_package_files ALL DEPENDS ${pkg_made})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME botblocks)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "botblocks developers <dev@botblocks.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "program an educational robot with blocks")
set(CPACK_PACKAGE_DESCRIPTION "botblocks is the app with which children program an educational
robot: connect to a robot on the local network, build a program by dragging
blocks, run it live with each block lighting up in turn, save and open
projects, and compile a program into a download file that the robot runs on
its own. It also keeps the robot's firmware and the app's resources up to
date. The package also carries a virtual robot, the command-line download
compiler and the resource packer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
