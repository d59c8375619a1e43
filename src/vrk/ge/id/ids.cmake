# Identifier tables: one header per table, generated at build time from IdTables.txt
# into ${CMAKE_CURRENT_BINARY_DIR}/generated/vrk/ge/id (on tarvel_vrk's include path).
# Included from src/CMakeLists.txt after tarvel_vrk is defined.

# Every table of IdTables.txt; the generator refuses a data file whose tables differ.
set(VRK_ID_TABLES
  StringID ShellID DialogsID TraitsID CEOID CorpID OrderID ImageID SoundID FontID GameColorID ArtID)

set(VRK_ID_DATA ${CMAKE_CURRENT_LIST_DIR}/IdTables.txt)
set(VRK_ID_GENERATOR ${PROJECT_SOURCE_DIR}/tools/gen_id_tables.cmake)
set(VRK_ID_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated/vrk/ge/id)

set(VRK_ID_HEADERS ${VRK_ID_OUT}/IdTableListing.h)
foreach(table ${VRK_ID_TABLES})
  list(APPEND VRK_ID_HEADERS ${VRK_ID_OUT}/${table}.h)
endforeach()
list(JOIN VRK_ID_TABLES "," VRK_ID_TABLE_ARG)

add_custom_command(
  OUTPUT ${VRK_ID_HEADERS}
  COMMAND ${CMAKE_COMMAND} -DDATA=${VRK_ID_DATA} -DOUT_DIR=${VRK_ID_OUT}
          -DTABLES=${VRK_ID_TABLE_ARG} -P ${VRK_ID_GENERATOR}
  DEPENDS ${VRK_ID_DATA} ${VRK_ID_GENERATOR}
  COMMENT "Generating identifier tables from IdTables.txt"
  VERBATIM)
add_custom_target(tarvel_id_tables DEPENDS ${VRK_ID_HEADERS})

# The library's sources and everything that links it include these headers, so they
# exist before any of them compiles.
add_dependencies(tarvel_vrk tarvel_id_tables)
