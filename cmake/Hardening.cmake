# Debian's hardening flags, as dpkg-buildflags gives them: fortify, the stack
# protector, format checks, relro and bindnow (PIE is the compiler's default on
# Debian). Only these are taken, so that the build type still decides
# optimisation and debug information. Fortify needs optimisation: a Debug build
# goes without it rather than warn on every file.
#
# stormtap_harden_directory() applies them to the calling folder and the folders
# below it: app/, which holds the shipped programs and all they link.
find_program(STORMTAP_DPKG_BUILDFLAGS dpkg-buildflags)

function(stormtap_harden_directory)
  if(NOT STORMTAP_DPKG_BUILDFLAGS)
    return()
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${STORMTAP_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-D_FORTIFY_SOURCE=")
        add_compile_options("$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:${flag}>")
      elseif(flag MATCHES "^-fstack-protector|^-fstack-clash-protection$|^-fcf-protection|^-Wformat|^-Werror=format-security$|^-fPIE$")
        add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${flag}>")
      elseif(flag MATCHES "^-Wl,-z,|^-pie$")
        add_link_options(${flag})
      endif()
    endforeach()
  endforeach()
endfunction()
