# Builds one SQLite database from SQL files into a temporary file, then renames it over the
# target, so a failed build never leaves a partial database in the installed tree.
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(tmp "${OUTPUT}.tmp")
file(REMOVE "${tmp}")
foreach(f IN LISTS SQL)
  execute_process(COMMAND "${SQLITE3}" -bail "${tmp}" ".read '${f}'"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "SQL error in ${f}: ${err}")
  endif()
endforeach()
if(NOT EXISTS "${tmp}")
  execute_process(COMMAND "${SQLITE3}" "${tmp}" "VACUUM;")
endif()
file(RENAME "${tmp}" "${OUTPUT}")
