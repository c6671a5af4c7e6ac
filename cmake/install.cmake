# Install rules: every executable of the program folders (ORV_PROGRAM_DIRS) goes to bin, so a
# new program is installed by being added in its folder. The programs start each other from
# their own directory and orvsetup carries the layouts, help and demo data, so an installed
# program works from any directory; the copies in share/orvane are for recutil and vxform, and
# to read.
set(ORV_PROGRAMS "")
foreach(dir ${ORV_PROGRAM_DIRS})
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    continue()
  endif()
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND ORV_PROGRAMS ${t})
    endif()
  endforeach()
endforeach()
list(SORT ORV_PROGRAMS)

install(TARGETS ${ORV_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/layouts ${CMAKE_SOURCE_DIR}/rules ${CMAKE_SOURCE_DIR}/help
        DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/setupdata/forms DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILES_MATCHING PATTERN "*.md" PATTERN "man" EXCLUDE)

# The programs by name, one a line, for the tests of the man pages and of the installation.
string(REPLACE ";" "\n" programs_text "${ORV_PROGRAMS}")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/programs.txt CONTENT "${programs_text}\n")
