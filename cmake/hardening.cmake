# The optimised builds, which the programs and the package ship from, are hardened as Debian
# builds its programs (dpkg-buildflags with hardening=+all): fortified libc calls, stack
# protector and clash protection, control-flow protection, PIE, read-only relocations bound at
# start. The sanitizer and fuzz builds are left as they are: their checks cover the same faults
# and fortified calls would slip past their interceptors.
include(CheckCXXCompilerFlag)
if(NOT ORV_SANITIZE AND NOT ORV_FUZZ)
  set(orv_optimised "$<CONFIG:RelWithDebInfo,Release>")
  # _FORTIFY_SOURCE undefined first: a compiler that defines a level of its own would warn of
  # the redefinition. -fPIE, not the -fPIC CMake's own switch gives static libraries: their
  # thread-local variables compiled for a shared library make the programs need ld.so itself.
  set(orv_hardening -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fPIE)
  # Not every target has these (control-flow protection is x86 only).
  check_cxx_compiler_flag(-fstack-clash-protection ORV_HAVE_STACK_CLASH)
  if(ORV_HAVE_STACK_CLASH)
    list(APPEND orv_hardening -fstack-clash-protection)
  endif()
  check_cxx_compiler_flag(-fcf-protection ORV_HAVE_CF_PROTECTION)
  if(ORV_HAVE_CF_PROTECTION)
    list(APPEND orv_hardening -fcf-protection)
  endif()
  add_compile_options("$<${orv_optimised}:${orv_hardening}>")
  add_link_options("$<${orv_optimised}:LINKER:-z,relro,-z,now>"
                   "$<$<AND:${orv_optimised},$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-pie>")
endif()
