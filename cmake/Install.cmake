# What `cmake --install` puts where, and the packages cpack makes of it: on Linux the .deb,
# on Windows the NSIS installer.
set(CPACK_PACKAGE_NAME juliaset)
set(CPACK_PACKAGE_VENDOR "The juliaset authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/juliaset")
set(CPACK_STRIP_FILES ON)
# Installed files carry the time of the last commit, not of the build, so that the packages
# made of them come out the same from every build of one commit.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PinFileTimes.cmake)

if(JULIASET_BACKEND STREQUAL "win32")
  # One folder: the program and its licence, as in the portable zip.
  install(TARGETS juliaset RUNTIME DESTINATION .)
  install(FILES LICENSE DESTINATION .)
  # Signed once installed (and stripped), so that the zip and the setup get it signed alike;
  # the setup signs its uninstaller and itself with the same command.
  option(JULIASET_SIGN "Sign the program, the uninstaller and the setup (scripts/sign: the certificate JULIASET_SIGN_PKCS12 names)" OFF)
  if(JULIASET_SIGN)
    set(CPACK_JULIASET_SIGN ${PROJECT_SOURCE_DIR}/scripts/sign)
    install(CODE "execute_process(COMMAND \"${CPACK_JULIASET_SIGN}\"
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/juliaset.exe\" juliaset
                    \"${CPACK_PACKAGE_HOMEPAGE_URL}\" COMMAND_ERROR_IS_FATAL ANY)")
  endif()

  # The installer's script is cmake/nsis/NSIS.template.in, found by CPack on the module path
  # in place of its own; these fill it in.
  list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis)
  set(CPACK_GENERATOR NSIS)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY juliaset)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY juliaset)
  set(CPACK_NSIS_PACKAGE_NAME juliaset)
  set(CPACK_NSIS_DISPLAY_NAME "juliaset ${PROJECT_VERSION}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(JULIASET_WINDOWS_NAME win64)
    set(CPACK_JULIASET_BITS 64)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  else()
    set(JULIASET_WINDOWS_NAME win32)
    set(CPACK_JULIASET_BITS 32)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
  endif()
  set(CPACK_PACKAGE_FILE_NAME juliaset-${PROJECT_VERSION}-${JULIASET_WINDOWS_NAME}-setup)
  # The setup exe's version resource: four numbers, and the licence's copyright line.
  set(CPACK_JULIASET_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(CPACK_JULIASET_COPYRIGHT "${JULIASET_COPYRIGHT_LINE}")
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/juliaset.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/juliaset.ico)
else()
  include(GNUInstallDirs)

  install(TARGETS juliaset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES resources/linux/${JULIASET_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES resources/linux/${JULIASET_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size IN LISTS JULIASET_ICON_SIZES)
    install(FILES resources/icons/juliaset-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME juliaset.png)
  endforeach()

  # The manual page, and Debian's changelog, compressed as Debian wants them: best
  # compression, no name or time in the header.
  configure_file(resources/linux/juliaset.1.in juliaset.1 @ONLY)
  set(JULIASET_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/juliaset.1.gz)
  set(JULIASET_DEB_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
  # A package built against one Debian release's libraries (1+deb12, 1+deb13) says so in its
  # version, and its changelog's entry carries that version and release.
  set(JULIASET_DEB_REVISION 1 CACHE STRING "The .deb's Debian revision: 1, or 1+debNN when built for Debian NN")
  set(JULIASET_DEB_CHANGELOG_SOURCE ${PROJECT_SOURCE_DIR}/resources/debian/changelog)
  if(JULIASET_DEB_REVISION MATCHES "^1\\+deb([0-9]+)$")
    set(Suites 12 bookworm 13 trixie)
    list(FIND Suites ${CMAKE_MATCH_1} Index)
    if(Index LESS 0)
      message(FATAL_ERROR "JULIASET_DEB_REVISION ${JULIASET_DEB_REVISION}: no Debian release ${CMAKE_MATCH_1}")
    endif()
    math(EXPR Index "${Index} + 1")
    list(GET Suites ${Index} Suite)
    file(READ ${JULIASET_DEB_CHANGELOG_SOURCE} Changelog)
    string(REPLACE "juliaset (${PROJECT_VERSION}-1) unstable;"
                   "juliaset (${PROJECT_VERSION}-${JULIASET_DEB_REVISION}) ${Suite};" Changelog "${Changelog}")
    set(JULIASET_DEB_CHANGELOG_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
    file(WRITE ${JULIASET_DEB_CHANGELOG_SOURCE} "${Changelog}")
  elseif(NOT JULIASET_DEB_REVISION STREQUAL "1")
    message(FATAL_ERROR "JULIASET_DEB_REVISION is 1 or 1+debNN, not ${JULIASET_DEB_REVISION}")
  endif()
  add_custom_command(OUTPUT ${JULIASET_MAN_PAGE}
                     COMMAND gzip -n -9 -c ${CMAKE_CURRENT_BINARY_DIR}/juliaset.1 > ${JULIASET_MAN_PAGE}
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/juliaset.1 VERBATIM)
  add_custom_command(OUTPUT ${JULIASET_DEB_CHANGELOG}
                     COMMAND gzip -n -9 -c ${JULIASET_DEB_CHANGELOG_SOURCE} > ${JULIASET_DEB_CHANGELOG}
                     DEPENDS ${JULIASET_DEB_CHANGELOG_SOURCE} VERBATIM)
  add_custom_target(juliaset_compressed_docs ALL DEPENDS ${JULIASET_MAN_PAGE} ${JULIASET_DEB_CHANGELOG})
  install(FILES ${JULIASET_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Debian's copyright file: LICENSE in Debian's format (its test keeps the two alike).
  install(FILES LICENSE resources/debian/copyright ${JULIASET_DEB_CHANGELOG}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(CPACK_PACKAGE_CONTACT "The juliaset authors <juliaset@example.org>")
  # Debian's synopsis starts without an article; the text below it is cpack's to indent.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Julia set of z^2 - 0.885, drawn in blue")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "One window with a drawing area and a Draw button that paints the escape-time\npicture of the Julia set of z^2 - 0.885, bit for bit, in shades of blue.")
  # Packaged, not native: the first packaging of this version, and the changelog of that is
  # changelog.Debian.gz.
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${JULIASET_DEB_REVISION})
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The dependencies are what the binary links against, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A cross build's package is for the target's processor, and its libraries are the
  # sysroot's: scripts/package runs dpkg-shlibdeps on that sysroot's packages and passes the
  # result, as cpack's own run would look among the build machine's.
  set(JULIASET_DEB_ARCHITECTURE "" CACHE STRING "Debian's name of the processor a cross build's package is for")
  set(JULIASET_DEB_DEPENDS "" CACHE STRING "A cross build's package's dependencies")
  if(JULIASET_DEB_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${JULIASET_DEB_ARCHITECTURE})
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${JULIASET_DEB_DEPENDS}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
include(CPack)
