# Installs the build into a staging folder and checks the tree a desktop needs:
# the program with its libraries and dictionary in one folder, its starter, the
# desktop entry (valid, and the handler of vozuurl links), the icon and the
# HTML editor's page.
# cmake -DBUILD=<build folder> -DSTAGE=<empty folder> -P checkinstall.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE}/usr RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(f bin/winvyx lib/winvyx/winvyx lib/winvyx/libpvdtblu.so lib/winvyx/libvozubitmaps.so
          lib/winvyx/data/msg.dat share/applications/winvyx.desktop share/icons/hicolor/256x256/apps/winvyx.png)
  if(NOT EXISTS ${STAGE}/usr/${f})
    message(FATAL_ERROR "missing from the installed tree: ${f}")
  endif()
endforeach()
# The HTML editor's page and its editor, where the build made them.
if(EXISTS ${BUILD}/htmleditor/editor.html)
  foreach(f editor.html editor.js node_modules/ckeditor4/ckeditor.js)
    if(NOT EXISTS ${STAGE}/usr/lib/winvyx/htmleditor/${f})
      message(FATAL_ERROR "missing from the installed tree: lib/winvyx/htmleditor/${f}")
    endif()
  endforeach()
endif()
execute_process(COMMAND desktop-file-validate ${STAGE}/usr/share/applications/winvyx.desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop entry not valid: ${out}")
endif()
file(READ ${STAGE}/usr/share/applications/winvyx.desktop entry)
if(NOT entry MATCHES "MimeType=x-scheme-handler/vozuurl;" OR NOT entry MATCHES "Exec=winvyx %u")
  message(FATAL_ERROR "the desktop entry does not take vozuurl links")
endif()
# The installed program finds its libraries beside it, not in the build.
execute_process(COMMAND ldd ${STAGE}/usr/lib/winvyx/winvyx OUTPUT_VARIABLE libs)
if(libs MATCHES "not found" OR NOT libs MATCHES "libvozubitmaps.so => ${STAGE}/usr/lib/winvyx/")
  message(FATAL_ERROR "the installed program does not find its libraries beside it:\n${libs}")
endif()
file(REMOVE_RECURSE ${STAGE})
