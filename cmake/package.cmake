# `make package`: a Debian package of what `make install` installs, under /usr. Depends names
# the shared libraries the programs load and the font the PDF output draws with; the package
# test checks it against what the installed programs need, and lintian checks the rest.
# Whoever distributes the package is its maintainer: ORV_PACKAGE_MAINTAINER, by default from
# DEBFULLNAME and DEBEMAIL as the Debian tools take it.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" MATCHES "<")
  set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
elseif(DEFINED ENV{DEBEMAIL})
  set(default_maintainer "$ENV{DEBEMAIL}")
else()
  set(default_maintainer "Orvane maintainers <maintainers@orvane.invalid>")
endif()
set(ORV_PACKAGE_MAINTAINER "${default_maintainer}" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")

# Installing and packaging build nothing first (`make install` and `make package` build before):
# the package test runs cpack in a build tree whose programs other tests are running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${ORV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "character-mode job costing for terminals")
# Lines of less than 80 columns; CPack puts the blank between paragraphs as " .".
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Job costing for character terminals. A form designer lays out the job-cost\n"
  "invoice with its field dictionary and style sheets; the posting takes\n"
  "inventory issues to job cost with a session recap; invoices are entered and\n"
  "printed to the screen, a printer queue, text or PDF; reports show job cost\n"
  "and inventory value.\n"
  "\n"
  "The records are kept in SQLite files or in a PostgreSQL database, shared by\n"
  "the stations of one installation. orvsetup makes a new installation or a\n"
  "demo company, and backs up, restores and upgrades it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# ncurses-base (the terminfo) is essential, on every system, so it is not named.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libtinfo6, libsqlite3-0, libpq5, libcairo2, libtomlplusplus3, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
include(CPack)
