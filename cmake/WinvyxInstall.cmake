# What `cmake --install` puts where a Linux desktop expects it, and the Debian
# package made from it (`cpack -G DEB`). The program, the libraries it loads and
# its dictionary share one folder, lib/winvyx, where the program runs; bin/winvyx
# starts it there. The desktop entry makes it the handler of vozuurl links.
include(GNUInstallDirs)
set(WINVYX_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/winvyx)

if(TARGET winvyx)
  set_target_properties(winvyx PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS winvyx RUNTIME DESTINATION ${WINVYX_INSTALL_DIR})
  foreach(_lib pvdtblu vozubitmaps winvyxwebview)
    if(TARGET ${_lib})
      set_target_properties(${_lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${_lib} LIBRARY DESTINATION ${WINVYX_INSTALL_DIR})
    endif()
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/data/msg.dat ${PROJECT_BINARY_DIR}/data/messages.dic
          DESTINATION ${WINVYX_INSTALL_DIR}/data)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/app/winvyx.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME winvyx)
  install(FILES ${PROJECT_SOURCE_DIR}/app/winvyx.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_BINARY_DIR}/resources/artwork/corporate/corporate/icon256/vozu-256x256-8.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME winvyx.png)
  # The HTML editor's page with the editor it loads, for an editor address of
  # the form file:///usr/lib/winvyx/htmleditor/editor.html.
  if(TARGET winvyx_htmleditor)
    install(FILES ${WINVYX_HTMLEDITOR_DIR}/editor.html ${WINVYX_HTMLEDITOR_DIR}/editor.js
            DESTINATION ${WINVYX_INSTALL_DIR}/htmleditor)
    install(DIRECTORY ${WINVYX_HTMLEDITOR_DIR}/node_modules/ckeditor4
            DESTINATION ${WINVYX_INSTALL_DIR}/htmleditor/node_modules)
  endif()
endif()

set(CPACK_PACKAGE_NAME winvyx)
set(CPACK_PACKAGE_VENDOR "winvyx")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the ERP system")
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "winvyx developers <winvyx@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
