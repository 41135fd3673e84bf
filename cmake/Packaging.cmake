# The Debian package: what `cmake --install` puts under /usr, with the
# dependencies dpkg-shlibdeps finds in the programs.
include(GNUInstallDirs)


# The files Debian policy asks of every package (a native one: its changelog
# is changelog.gz), compressed as it wants them.
set(varnock_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/varnock)
set(varnock_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${varnock_changelog}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/resources/debian/changelog > ${varnock_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog)
add_custom_target(varnock_changelog ALL DEPENDS ${varnock_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${varnock_changelog}
  DESTINATION ${varnock_doc_dir})

# A stripped install drops the compiler's notes as Debian's own strip does;
# the C runtime's start files bring them in whatever the flags.
install(CODE "set(VARNOCK_OBJCOPY \"${CMAKE_OBJCOPY}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(listed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      set(installed "$ENV{DESTDIR}${listed}")
      file(READ "${installed}" magic LIMIT 4 HEX)
      if(magic STREQUAL "7f454c46" AND NOT IS_SYMLINK "${installed}")
        execute_process(COMMAND "${VARNOCK_OBJCOPY}" --remove-section=.comment "${installed}"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnock)
set(CPACK_PACKAGE_VENDOR Varnock)
set(CPACK_PACKAGE_CONTACT ${VARNOCK_MAINTAINER})
set(CPACK_PACKAGE_INSTALL_DIRECTORY varnock)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VARNOCK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and librarian for the D-10 synthesizer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Varnock edits the tones, timbres, patches and system settings of
a D-10 synthesizer live over MIDI and keeps its sounds in library files
(.syx and .mid). It comes with a built-in virtual D-10 to try it without
the hardware, varnock-lib for library work on the command line and
varnock-vd10, the virtual D-10 as a MIDI device of its own on JACK or the
ALSA sequencer.")
include(CPack)
