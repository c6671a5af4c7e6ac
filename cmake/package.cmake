# `make package`: a Debian package of what `make install` installs, under /usr. Depends names
# the shared libraries the programs load and the font the PDF output draws with; the package
# test checks it against what the installed programs need.
# Installing and packaging build nothing first (`make install` and `make package` build before):
# the package test runs cpack in a build tree whose programs other tests are running.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Orvane maintainers <orvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "character-mode job costing: form designer, posting, invoice printing")
set(CPACK_PACKAGE_DESCRIPTION "Form designer for the job-cost invoice, posting of inventory issues to job cost with its session recap, invoice printing to screen, printer, text or PDF, and the record manager on SQLite or PostgreSQL.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libtinfo6, ncurses-base, libsqlite3-0, libpq5, libcairo2, libtomlplusplus3, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
include(CPack)
