# What `cmake --install` puts where on Linux, and the .deb that cpack makes of it.
include(GNUInstallDirs)


install(TARGETS juliaset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/linux/${JULIASET_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/linux/${JULIASET_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(size IN LISTS JULIASET_ICON_SIZES)
  install(FILES resources/icons/juliaset-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME juliaset.png)
endforeach()

set(CPACK_PACKAGE_NAME juliaset)
set(CPACK_PACKAGE_VENDOR "juliaset developers")
set(CPACK_PACKAGE_CONTACT "juliaset developers <juliaset@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Draws the Julia set of z^2 - 0.885\n One window with a drawing area and a Draw button that paints the escape-time\n picture of the Julia set, bit for bit, in shades of blue.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are what the binary links against, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
