# What `cmake --install` puts beside the programs: the manual pages, the desktop entry and
# its icons, the README with its pictures, and the examples.

# The manual pages, with this build's version and component path filled in, compressed as
# Debian keeps them.
find_program(TALVEN_GZIP gzip REQUIRED)
set(TALVEN_MAN_PAGES "")
set(TALVEN_MAN_ARCHIVES "")
foreach(page talven.1 talven-view.1 talven-list.1)
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.in)
  set(page_file ${CMAKE_BINARY_DIR}/man/${page})
  configure_file(${source} ${page_file} @ONLY)
  add_custom_command(OUTPUT ${page_file}.gz
    COMMAND ${TALVEN_GZIP} -9nkf ${page}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man
    DEPENDS ${page_file}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND TALVEN_MAN_PAGES ${page_file})
  list(APPEND TALVEN_MAN_ARCHIVES ${page_file}.gz)
endforeach()
add_custom_target(talven_man ALL DEPENDS ${TALVEN_MAN_ARCHIVES})
install(FILES ${TALVEN_MAN_ARCHIVES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The desktop entry opens the dialog; its icon is drawn by scripts/gen-icons.py.
set(TALVEN_DESKTOP_ENTRY ${CMAKE_SOURCE_DIR}/data/talven.desktop)
set(TALVEN_ICON_SIZES 16 32 48 256)
install(FILES ${TALVEN_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${TALVEN_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/talven.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# share/doc/talven: the README, the copyright and the changelog, the pictures the README
# shows, the sample and the systemd units.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The changelog, compressed as Debian keeps it.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${TALVEN_GZIP} -9nc ${CMAKE_SOURCE_DIR}/data/debian/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/debian/changelog
  COMMENT "Compressing the changelog")
add_custom_target(talven_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB TALVEN_DOC_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${TALVEN_DOC_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# What talven-check-failed.service runs when the daily check fails: the report's summary to
# the journal, and to root by mail where sendmail is.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/data/systemd/talven-check-failed
        DESTINATION ${CMAKE_INSTALL_DATADIR}/talven)

# The settings of the installed talven (/etc/talven/talven.ini in the package), which the
# desktop entry and the systemd service open: a check of talven's own programs, with its
# table and report in the state folder (/var/lib/talven). Under the prefix /usr the two
# folders are the system's own, as GNUInstallDirs has them; under any other prefix they lie
# below it, so that an install into a scratch prefix stays there.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(TALVEN_SETTINGS_INSTALL_DIR /etc/talven)
  set(TALVEN_STATE_INSTALL_DIR /var/lib/talven)
  set(TALVEN_SETTINGS_DIR ${TALVEN_SETTINGS_INSTALL_DIR})
  set(TALVEN_STATE_DIR ${TALVEN_STATE_INSTALL_DIR})
else()
  set(TALVEN_SETTINGS_INSTALL_DIR ${CMAKE_INSTALL_SYSCONFDIR}/talven)
  set(TALVEN_STATE_INSTALL_DIR ${CMAKE_INSTALL_LOCALSTATEDIR}/lib/talven)
  set(TALVEN_SETTINGS_DIR ${CMAKE_INSTALL_PREFIX}/${TALVEN_SETTINGS_INSTALL_DIR})
  set(TALVEN_STATE_DIR ${CMAKE_INSTALL_PREFIX}/${TALVEN_STATE_INSTALL_DIR})
endif()
set(TALVEN_COMPONENT_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${TALVEN_COMPONENT_DIR})
# The settings file names its table and report relative to its own folder.
file(RELATIVE_PATH TALVEN_STATE_FROM_SETTINGS ${TALVEN_SETTINGS_DIR} ${TALVEN_STATE_DIR})
configure_file(${CMAKE_SOURCE_DIR}/data/talven.ini.in ${CMAKE_BINARY_DIR}/etc/talven.ini @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/etc/talven.ini DESTINATION ${TALVEN_SETTINGS_INSTALL_DIR})
# Only root writes the state folder: the table there decides what a check passes.
install(DIRECTORY DESTINATION ${TALVEN_STATE_INSTALL_DIR})
