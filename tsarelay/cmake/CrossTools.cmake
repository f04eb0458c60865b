# One cross-built Windows binary: compiled and linked in one driver call.
#   tsarelay_cross_build(<target> OUTPUT <file> COMPILER <driver>
#                        SOURCES <files...> [FLAGS <args...>] [LIBS <args...>]
#                        [DEPENDS <files...>])
function(tsarelay_cross_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT;COMPILER" "SOURCES;FLAGS;LIBS;DEPENDS")
  get_filename_component(out_dir "${arg_OUTPUT}" DIRECTORY)
  add_custom_command(
    OUTPUT "${arg_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND "${arg_COMPILER}" ${arg_FLAGS} -o "${arg_OUTPUT}" ${arg_SOURCES} ${arg_LIBS}
    DEPENDS ${arg_SOURCES} ${arg_DEPENDS}
    COMMENT "Cross-building ${arg_OUTPUT}"
    VERBATIM COMMAND_EXPAND_LISTS)
  add_custom_target(${target} ALL DEPENDS "${arg_OUTPUT}")
endfunction()
