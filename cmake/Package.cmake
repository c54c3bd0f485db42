# The Debian package: `cpack -G DEB` in a build folder configured for the prefix /usr, so
# that talven loads the check-run component from where the package puts it
# (scripts/package.sh configures, builds and packs). Its dependencies are computed from
# the binaries by dpkg-shlibdeps (package dpkg-dev).
set(TALVEN_PACKAGE_MAINTAINER "TALVEN developers <talven@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talven)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TALVEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file integrity checker")
# The long description, one line of the control file each.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "TALVEN fingerprints a configured list of files (length, last-write time"
  "and one 8-bit sum per block) into a check table, and later checks the"
  "files against it. It runs as a Qt dialog for an operator, or without a"
  "window for scripts and schedulers, and tells the verdict by its exit"
  "status. The report viewer talven-view, manual pages and a systemd"
  "service and timer for daily checks are included.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The seal's libcrypto is loaded only when a run asks for a digest (cmake/Libcrypto.cmake),
# so dpkg-shlibdeps does not see it in the binaries: the package that holds the library this
# build loads is a dependency of its own.
if(DEFINED TALVEN_LIBCRYPTO_FILE)
  execute_process(COMMAND dpkg-query -S "${TALVEN_LIBCRYPTO_FILE}"
                  OUTPUT_VARIABLE TALVEN_LIBCRYPTO_OWNER ERROR_QUIET)
  string(REGEX MATCH "^[^:,]+" TALVEN_LIBCRYPTO_PACKAGE "${TALVEN_LIBCRYPTO_OWNER}")
  if(TALVEN_LIBCRYPTO_PACKAGE)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TALVEN_LIBCRYPTO_PACKAGE}")
  else()
    message(WARNING "No Debian package holds ${TALVEN_LIBCRYPTO_FILE}: the package will not depend on libcrypto")
  endif()
endif()
# The Japanese dialog's glyphs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS fonts-noto-cjk)

# /etc/talven/talven.ini is the administrator's to edit: a conffile, which an upgrade does
# not overwrite. The first install makes the check table of it; a purge removes the table
# and the report.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_SOURCE_DIR}/data/debian/conffiles;${CMAKE_SOURCE_DIR}/data/debian/postinst;${CMAKE_SOURCE_DIR}/data/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# cpack refuses a package whose talven would look for the component elsewhere.
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake.in
               ${CMAKE_BINARY_DIR}/PackageChecks.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageChecks.cmake)

include(CPack)
