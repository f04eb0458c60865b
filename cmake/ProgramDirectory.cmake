# stormtap_program(<target>)
# Puts the program <target> into the program directory, in the build as when
# installed, and gives it a command of its own name in the installed bin folder:
# a relative link, so that any prefix works. The program itself stays in the
# program directory, where it finds GLAVEN.CFG and SITES.DAT (the link is
# resolved).
function(stormtap_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STORMTAP_PROGRAM_DIR})
  install(TARGETS ${target} RUNTIME DESTINATION ${STORMTAP_INSTALL_DIR})
  file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${STORMTAP_INSTALL_DIR}/${target})
  set(link ${CMAKE_CURRENT_BINARY_DIR}/bin/${target})
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bin)
  file(CREATE_LINK ${link_target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

