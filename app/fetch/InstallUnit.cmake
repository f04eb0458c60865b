# Writes the systemd user unit at install time, pointing at the installed
# program. Run by `cmake --install` with UNIT_TEMPLATE and PROGRAM set.
# In ExecStart a "%" starts a specifier, even in the program's path: doubled, a
# prefix holding one still names the program. ("$" is taken literally in the
# path; systemd refuses a path holding a quote or a backslash whatever is done.)
string(REPLACE "%" "%%" quoted "${PROGRAM}")
file(READ "${UNIT_TEMPLATE}" unit)
string(REPLACE "@STORMTAP_FETCH@" "${quoted}" unit "${unit}")
set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/user/stormtap-fetch.service")
file(WRITE "${path}" "${unit}")
message(STATUS "Installing: ${path}")
