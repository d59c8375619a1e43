# Unity batches: the sources of a folder are compiled up to TARVEL_UNITY_BATCH at a time as
# one translation unit, which saves parsing the same headers again for each file. Two files
# that declare the same name at file scope (a helper in their anonymous namespaces, a
# constant, a macro) go to different batches; the names are read from the lines that start
# in the first column, as the code's style has them. Aliases written alike
# (`using CC = vrk::ge::CompanyConstants;`) are one declaration repeated, not a clash. What
# the scan misses (a name declared in an indented line, a using-directive that the next file
# trips over) is caught by tools/unity_fallback.sh (TARVEL_UNITY_LAUNCHER, the compiler
# launcher of every target built in batches), which compiles such a batch file by file and
# prints a note: a clash costs time, never the build. A file may also opt out for good with
# set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON); so does any
# file with compile options of its own.
# The batch files include their members by relative path, so that they are the same in every
# clone and a compiler cache shared between clones hits.
set(TARVEL_UNITY_LAUNCHER ${PROJECT_SOURCE_DIR}/tools/unity_fallback.sh ${CMAKE_CXX_COMPILER_LAUNCHER})

# Sets <out> to the names that <file> declares at file scope: types, aliases, macros,
# variables and free functions declared in lines that start in the first column. Overloads
# of operators and of GoogleTest's PrintTo are made for a file's own types, so they never clash.
function(tarvel_file_scope_names out file)
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  file(STRINGS ${file} lines REGEX "^[A-Za-z_#[]")
  # A bracket in a line (a string such as "[[B", an array) would keep a CMake list from being
  # split at its semicolons: read as parentheses, no name is lost.
  string(REPLACE "[" "(" lines "${lines}")
  string(REPLACE "]" ")" lines "${lines}")
  set(names "")
  foreach(line IN LISTS lines)
    # An attribute such as [[noreturn]] comes before the declaration it belongs to.
    string(REGEX REPLACE "^\\(\\([^)]*\\)\\)[ \t]*" "" line "${line}")
    if(line MATCHES "^#[ \t]*define[ \t]+(${id})")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(template[ \t]*<.*>[ \t]*)?(class|struct|union|enum)[ \t]+((class|struct)[ \t]+)?(${id})")
      list(APPEND names ${CMAKE_MATCH_5})
    elseif(line MATCHES "^using[ \t]+(${id})[ \t]*=([^;]*)")
      # Kept as "name=aliased type", so that files aliasing a name alike can share a batch.
      set(alias ${CMAKE_MATCH_1})
      string(REGEX REPLACE "[ \t]" "" aliased "${CMAKE_MATCH_2}")
      list(APPEND names "${alias}=${aliased}")
    elseif(line MATCHES "^(using|namespace|TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|INSTANTIATE_)")
    elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_:<>,*& \t]*[ \t*&](${id})[ \t]*[(=;{]")
      set(name ${CMAKE_MATCH_1})
      if(NOT name MATCHES "^(operator|PrintTo)$")
        list(APPEND names ${name})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Sets <out> to what test program <name> compiles of <sources>: its batch files, and the
# files that opted out or stay alone. Each file joins the first batch that has room and declares none of
# its names.
function(tarvel_unity_batches out name)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${name})
  set(result "")
  set(count 0)
  foreach(src ${ARGN})
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    # A file that replaces the global operator new or delete (to count allocations) stays
    # alone: in a batch, g++ would inline its replacement into the other files' code.
    file(STRINGS ${src} replaces REGEX "^[A-Za-z_ \t*]*operator[ \t]+(new|delete)[ \t]*\\(")
    if(skip OR replaces)
      list(APPEND result ${src})
      continue()
    endif()
    tarvel_file_scope_names(names ${src})
    set(chosen "")
    set(index 0)
    while(index LESS count AND chosen STREQUAL "")
      list(LENGTH batch_${index}_files size)
      set(free TRUE)
      if(NOT size LESS TARVEL_UNITY_BATCH)
        set(free FALSE)
      endif()
      # A name clashes with the same name declared in the batch, unless both are the same alias.
      foreach(n IN LISTS names)
        string(REGEX REPLACE "=.*" "" base "${n}")
        if(free AND base IN_LIST batch_${index}_bases AND NOT (n MATCHES "=" AND n IN_LIST batch_${index}_names))
          set(free FALSE)
        endif()
      endforeach()
      if(free)
        set(chosen ${index})
      endif()
      math(EXPR index "${index} + 1")
    endwhile()
    if(chosen STREQUAL "")
      set(chosen ${count})
      set(batch_${chosen}_files "")
      set(batch_${chosen}_names "")
      set(batch_${chosen}_bases "")
      math(EXPR count "${count} + 1")
    endif()
    list(APPEND batch_${chosen}_files ${src})
    list(APPEND batch_${chosen}_names ${names})
    foreach(n IN LISTS names)
      string(REGEX REPLACE "=.*" "" base "${n}")
      list(APPEND batch_${chosen}_bases ${base})
    endforeach()
  endforeach()

  set(index 0)
  while(index LESS count)
    set(text "/* One unity batch of ${name}, written by cmake/UnityBatches.cmake */\n")
    foreach(member IN LISTS batch_${index}_files)
      file(RELATIVE_PATH rel ${dir} ${member})
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    # Written only when it changed, so that configuring again rebuilds nothing.
    set(file ${dir}/unity_${index}.cpp)
    set(old "")
    if(EXISTS ${file})
      file(READ ${file} old)
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${file} "${text}")
    endif()
    list(APPEND result ${file})
    set_source_files_properties(${batch_${index}_files} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR index "${index} + 1")
  endwhile()
  # Batches left from an earlier configuration would only mislead a reader.
  file(GLOB written ${dir}/unity_*.cpp)
  foreach(file ${written})
    if(NOT file IN_LIST result)
      file(REMOVE ${file})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets <out> to what target <name> compiles of <sources>: each folder's sources in unity
# batches (with TARVEL_UNITY_BATCH above 1), the rest as they are. The members stay in the
# list for editors; only the batches compile.
function(tarvel_unity_sources out name)
  set(result ${ARGN})
  if(TARVEL_UNITY_BATCH GREATER 1)
    set(dirs "")
    foreach(src ${ARGN})
      get_filename_component(dir ${src} DIRECTORY)
      list(APPEND dirs ${dir})
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    list(LENGTH dirs dir_count)
    foreach(dir ${dirs})
      set(dir_sources "")
      foreach(src ${ARGN})
        get_filename_component(src_dir ${src} DIRECTORY)
        get_source_file_property(options ${src} COMPILE_OPTIONS)
        if(src_dir STREQUAL dir AND NOT options)
          list(APPEND dir_sources ${src})
        endif()
      endforeach()
      list(LENGTH dir_sources count)
      if(count GREATER 1)
        set(batch_name ${name})
        if(dir_count GREATER 1)
          file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${dir})
          string(REPLACE "/" "_" batch_name "${name}_${rel}")
        endif()
        tarvel_unity_batches(batches ${batch_name} ${dir_sources})
        list(APPEND result ${batches})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES result)
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Compiles <target> through the unity launcher. g++ takes a source included by a batch for a
# header, and warns of every class that uses a type of the file's anonymous namespace, as is
# usual. Inlining across a batch's files also gives g++ 12 its false "maybe uninitialized"
# alarms inside std::variant.
function(tarvel_unity_target target)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${TARVEL_UNITY_LAUNCHER}")
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage -Wno-maybe-uninitialized>)
endfunction()
