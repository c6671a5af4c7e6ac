# orv_embed_files(OUT HEADER TYPE FUNC FILE...): generates OUT, a source whose FUNC (declared in
# HEADER) returns the FILEs (paths relative to the source tree) as a span of TYPE {path, data}.
function(orv_embed_files out header type func)
  set(abs ${ARGN})
  list(TRANSFORM abs PREPEND ${CMAKE_SOURCE_DIR}/)
  string(REPLACE ";" "|" arg "${ARGN}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} "-DFILES=${arg}" -DHEADER=${header}
            -DTYPE=${type} -DFUNC=${func} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/embed.cmake ${abs}
    VERBATIM)
endfunction()
