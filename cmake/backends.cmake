# The graphics back ends as the build knows them, read from platform/backends.tsv, the one list of them.
# From a token the build takes everything else: the folder platform/<token>/ with its library
# spritebench_<token> and its selection object spritebench_<token>_selection, the entry point, the
# program spritebench-<token> and its Windows zip. The C++ table (platform/backend_table.h) takes its
# rows from here too, generated into the build's folder.
#   SPRITEBENCH_BACKENDS                  every token, in the table's order
#   SPRITEBENCH_WINDOWS_ONLY_BACKENDS     the tokens of those that exist on Windows alone
#   SPRITEBENCH_BROWSER_BACKENDS          the tokens of those that run in a web page
#   SPRITEBENCH_BUILD_BACKENDS            the tokens this build makes: the browser ones in an emscripten
#                                         build, else every desktop one the system has
#   SPRITEBENCH_BACKEND_<token>_DRIVER    its GraphicsDriver enumerator
#   SPRITEBENCH_BACKEND_<token>_NAME      its name in messages
#   SPRITEBENCH_BACKEND_<token>_REPORT    its program's report file
set(SPRITEBENCH_BACKEND_TABLE ${CMAKE_SOURCE_DIR}/platform/backends.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SPRITEBENCH_BACKEND_TABLE})

set(SPRITEBENCH_BACKENDS)
set(SPRITEBENCH_WINDOWS_ONLY_BACKENDS)
set(SPRITEBENCH_BROWSER_BACKENDS)
set(backend_rows "")
file(STRINGS ${SPRITEBENCH_BACKEND_TABLE} backend_lines REGEX "^[^#]")
foreach(line IN LISTS backend_lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields field_count)
  if(NOT field_count EQUAL 6)
    message(FATAL_ERROR "platform/backends.tsv: not six tab-separated columns: ${line}")
  endif()
  list(GET fields 0 token)
  list(GET fields 1 driver)
  list(GET fields 2 name)
  list(GET fields 3 report)
  list(GET fields 4 system)
  if(NOT system MATCHES "^(desktop|windows|browser)$")
    message(FATAL_ERROR "platform/backends.tsv: system is desktop, windows or browser: ${line}")
  endif()
  list(APPEND SPRITEBENCH_BACKENDS ${token})
  set(windows_only_value false)
  set(browser_value false)
  if(system STREQUAL "windows")
    list(APPEND SPRITEBENCH_WINDOWS_ONLY_BACKENDS ${token})
    set(windows_only_value true)
  elseif(system STREQUAL "browser")
    list(APPEND SPRITEBENCH_BROWSER_BACKENDS ${token})
    set(browser_value true)
  endif()
  set(SPRITEBENCH_BACKEND_${token}_DRIVER ${driver})
  set(SPRITEBENCH_BACKEND_${token}_NAME "${name}")
  set(SPRITEBENCH_BACKEND_${token}_REPORT ${report})
  string(APPEND backend_rows "    {GraphicsDriver::${driver}, \"${name}\", \"${token}\", \"spritebench-${token}\", "
                             "\"${report}\", ${windows_only_value}, ${browser_value}},\n")
endforeach()

# The back ends of this build: the browser ones in an emscripten build; elsewhere the desktop ones,
# all of them on Windows and the others outside.
if(EMSCRIPTEN)
  set(SPRITEBENCH_BUILD_BACKENDS ${SPRITEBENCH_BROWSER_BACKENDS})
else()
  set(SPRITEBENCH_BUILD_BACKENDS ${SPRITEBENCH_BACKENDS})
  list(REMOVE_ITEM SPRITEBENCH_BUILD_BACKENDS ${SPRITEBENCH_BROWSER_BACKENDS})
  if(NOT WIN32)
    list(REMOVE_ITEM SPRITEBENCH_BUILD_BACKENDS ${SPRITEBENCH_WINDOWS_ONLY_BACKENDS})
  endif()
endif()

# The C++ table's rows (included by platform/backend_table.h through spritebench_includes).
set(SPRITEBENCH_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${SPRITEBENCH_GENERATED_DIR}/platform/backend_rows.inc
     CONTENT "// Made by cmake/backends.cmake from platform/backends.tsv.\n${backend_rows}" @ONLY)

# spritebench_backend_file(TEMPLATE OUTPUT TOKEN): OUTPUT made from TEMPLATE with the back end's
# @TOKEN@, @DRIVER@ (its GraphicsDriver enumerator), @NAME@ and @WHERE@ (where it exists, as "only
# @WHERE@" says), for the files that differ per back end in these names alone.
function(spritebench_backend_file template output token)
  set(TOKEN ${token})
  if(token IN_LIST SPRITEBENCH_BROWSER_BACKENDS)
    set(WHERE "in a web browser (spritebench-${token}'s page)")
  elseif(token IN_LIST SPRITEBENCH_WINDOWS_ONLY_BACKENDS)
    set(WHERE "on Windows")
  else()
    set(WHERE "on Linux and Windows")
  endif()
  set(DRIVER ${SPRITEBENCH_BACKEND_${token}_DRIVER})
  set(NAME "${SPRITEBENCH_BACKEND_${token}_NAME}")
  configure_file(${template} ${output} @ONLY)
endfunction()
