# Run by `cmake --install`: the installed teemark.ini names the installed data folder where the
# built one named the build's (mkdata writes each folder as a DOS path on drive C, "C:\..."). A
# line the game would refuse (more than 254 characters: a very deep prefix) stops the install.
# TEEMARK_BUILT_DATA: the build's data folder (set by CMakeLists.txt's install step).
set(installed "${CMAKE_INSTALL_PREFIX}/share/teemark")
set(ini "$ENV{DESTDIR}${installed}/teemark.ini")
if(NOT EXISTS "${ini}")
  message(FATAL_ERROR "The installed data has no teemark.ini (${ini}): build the demo data first")
endif()
string(REPLACE "/" "\\" built_dos "C:${TEEMARK_BUILT_DATA}")
string(REPLACE "/" "\\" installed_dos "C:${installed}")
file(READ "${ini}" text)
string(REPLACE "${built_dos}\\" "${installed_dos}\\" text "${text}")
# Backslashes before a line's end would escape the list's separators: the lengths are counted on
# a copy with slashes.
string(REPLACE "\\" "/" check "${text}")
string(REPLACE "\n" ";" lines "${check}")
foreach(line IN LISTS lines)
  string(LENGTH "${line}" length)
  if(length GREATER 254)
    message(FATAL_ERROR "The install folder ${installed} is too deep for teemark.ini, whose lines hold at most 254 characters: ${line}")
  endif()
endforeach()
file(WRITE "${ini}" "${text}")
message(STATUS "Named the installed data folder in: ${ini}")
