# SPDX-License-Identifier: GPL-3.0-or-later
# Fails the build when a source file of the engine includes a Qt header.
# The engine must stay a plain C++ library that runs without windows.
file(GLOB_RECURSE engine_sources "${ENGINE_DIR}/*.h" "${ENGINE_DIR}/*.cpp")
foreach(source IN LISTS engine_sources)
  file(STRINGS "${source}" toolkit_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|Qt|qt)")
  if(toolkit_includes)
    message(FATAL_ERROR "${source} includes the toolkit (${toolkit_includes}); engine/ must not use Qt")
  endif()
endforeach()
