# What `cmake --install` puts where a Linux desktop expects it, and the Debian
# package made from it (`cpack -G DEB`). The program, the libraries it loads,
# its dictionary and every program it starts share one folder, lib/winvyx,
# where the program runs and looks for them; bin/winvyx starts it there. The
# desktop entry makes it the handler of vozuurl links.
include(GNUInstallDirs)
set(WINVYX_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/winvyx)
set(WINVYX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/winvyx)

if(TARGET winvyx)
  set_target_properties(winvyx PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS winvyx RUNTIME DESTINATION ${WINVYX_INSTALL_DIR})
  # The crash reporter a failing program starts beside itself, the helper
  # programs the server has the client start, and the PDF reader stand-in
  # AcrobatPrinter finds through the registry.
  foreach(_program winvyxcrash guilaunch mapimailer outlookmailer acrobatprinter acrord32)
    if(TARGET ${_program})
      set_target_properties(${_program} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${_program} RUNTIME DESTINATION ${WINVYX_INSTALL_DIR})
    endif()
  endforeach()
  # Libraries loaded at run time from the program's folder: the grid control,
  # the images, the web view, the chart control, the print previews, the
  # Simple MAPI and installer libraries, and the test console's foreign library.
  foreach(_lib pvdtblu vozubitmaps winvyxwebview winvyxchart winvyxprintpreview mapi32 msi foreignmodule)
    if(TARGET ${_lib})
      set_target_properties(${_lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${_lib} LIBRARY DESTINATION ${WINVYX_INSTALL_DIR})
    endif()
  endforeach()
  # The reader registers itself under App Paths, where AcrobatPrinter looks.
  if(TARGET acrord32)
    install(CODE "set(WINVYX_INSTALLED_PROGRAM_DIR \"${WINVYX_INSTALL_DIR}\")")
    install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/package/registry.cmake)
  endif()
  install(FILES ${PROJECT_BINARY_DIR}/data/msg.dat ${PROJECT_BINARY_DIR}/data/messages.dic
          DESTINATION ${WINVYX_INSTALL_DIR}/data)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/app/winvyx.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME winvyx)
  install(FILES ${PROJECT_SOURCE_DIR}/app/winvyx.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_BINARY_DIR}/resources/artwork/corporate/corporate/icon256/vozu-256x256-8.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME winvyx.png)
  # The HTML editor's page with the editor it loads, for an editor address of
  # the form file:///usr/lib/winvyx/htmleditor/editor.html. Only what the
  # editor runs: its samples, documents and package descriptions stay out.
  if(TARGET winvyx_htmleditor)
    install(FILES ${WINVYX_HTMLEDITOR_DIR}/editor.html ${WINVYX_HTMLEDITOR_DIR}/editor.js
            DESTINATION ${WINVYX_INSTALL_DIR}/htmleditor)
    install(DIRECTORY ${WINVYX_HTMLEDITOR_DIR}/node_modules/ckeditor4
            DESTINATION ${WINVYX_INSTALL_DIR}/htmleditor/node_modules
            PATTERN samples EXCLUDE PATTERN adapters EXCLUDE PATTERN "*.md" EXCLUDE
            REGEX "/ckeditor4/[^/]*\\.json$" EXCLUDE)
  endif()

  # The Debian documents: the copyright, the changelog and the manual page,
  # compressed as Debian wants them (gzip -9n: no name, no time stamp).
  set(_package ${PROJECT_SOURCE_DIR}/cmake/package)
  set(_out ${PROJECT_BINARY_DIR}/package)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_package}/changelog ${_package}/winvyx.1)
  set(WINVYX_VERSION ${PROJECT_VERSION})
  foreach(_doc changelog winvyx.1)
    configure_file(${_package}/${_doc} ${_out}/${_doc} @ONLY)
    execute_process(COMMAND gzip -9nf ${_out}/${_doc})
  endforeach()
  install(FILES ${_package}/copyright ${_out}/changelog.gz DESTINATION ${WINVYX_DOC_DIR})
  install(FILES ${_out}/winvyx.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_package}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME winvyx)
endif()

set(CPACK_PACKAGE_NAME winvyx)
set(CPACK_PACKAGE_VENDOR "winvyx developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the ERP system")
# The summary above goes first; CPack indents these lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "winvyx connects to the ERP server over TCP or TLS, logs the user in, and
shows and drives the record screens, searches, tables, trees, dialogs,
editors, browsers and charts that the server asks for. The server holds all
data and business logic; the client keeps none of it.

The package holds the client with the programs it starts: guilaunch, which
passes a command or a vozuurl link to a running client, the mail helpers
that hand a mail to the user's mail program, the PDF print helper, and the
crash reporter.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "winvyx developers <winvyx-dev@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies on the system's libraries are found once the files are
# staged, by a script quicker than CPack's own search.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package/dependencies.cmake)
# Mails and files without a reader go to the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian ships programs without symbol tables and debug information.
set(CPACK_STRIP_FILES ON)
# The machine's registry with the reader's App Paths entry is a configuration
# file: an administrator's changes survive an update.
if(TARGET acrord32)
  file(WRITE ${PROJECT_BINARY_DIR}/package/conffiles "/etc/xdg/winvyx/registry/HKEY_LOCAL_MACHINE.ini\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/package/conffiles)
endif()
include(CPack)
