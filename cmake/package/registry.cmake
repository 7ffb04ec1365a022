# Run by `cmake --install` (and so by CPack): registers the installed reader
# "AcroRd32.exe" under App Paths in the machine's registry, as a reader's own
# installation does, so that AcrobatPrinter finds it by its folder ("Path")
# and a lookup by program name by its full path (the key's unnamed value).
# The machine's registry lies in the system's config folder: /etc/xdg for an
# installation under /usr, <prefix>/etc/xdg otherwise. The program folder is
# named at install time, so a staging prefix names the staged reader.
# Set before: WINVYX_INSTALLED_PROGRAM_DIR, the program folder relative to the prefix.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(_config /etc/xdg)
else()
  set(_config "${CMAKE_INSTALL_PREFIX}/etc/xdg")
endif()
set(_folder "${CMAKE_INSTALL_PREFIX}/${WINVYX_INSTALLED_PROGRAM_DIR}")
set(_key "Microsoft\\Windows\\CurrentVersion\\App%20Paths\\AcroRd32.exe")
set(_file "$ENV{DESTDIR}${_config}/winvyx/registry/HKEY_LOCAL_MACHINE.ini")
# Quoted: a comma or a semicolon in the folder would otherwise split or end the value.
message(STATUS "Installing: ${_file}")
file(WRITE "${_file}" "[Software]\n${_key}\\Default=\"${_folder}/AcroRd32.exe\"\n${_key}\\Path=\"${_folder}\"\n")
