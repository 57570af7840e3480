# The layers of the program, lowest first. Each row is a path prefix (relative to the
# source root) and its layer number; the longest matching prefix decides. A file may include
# (and a library may link) what lies in a lower layer or in its own folder, so the rows
# also order the top of the program: the reports below the window code, the window code
# below the programs in app/. Folders sharing a number (scan and resources) may not use
# each other. Tools and the server stand beside the program and may use any of its layers;
# nothing in the program may use them.
#
# Used two ways:
#   cmake -DROOT=<source root> -P cmake/VorundaLayers.cmake
#     checks every #include "folder/..." line of the layered folders and fails with one
#     line per include that points upward or sideways.
#   include(VorundaLayers) + vorunda_check_link_layers(targets...)
#     checks the same rule on the libraries the given targets link (at configure time).
set(VORUNDA_LAYERS
  "utils/=0"
  "platform/=1"
  "scan/=2"
  "resources/=2"
  "lookup/=3"
  "scan_thread/=4"
  "reports/=5"
  "ui/=6"
  "app/=7"
  "tools/=8"
  "server/=8")

# Sets <rank_var> and <group_var> for a path relative to the source root; both are empty
# when the path lies in no layered folder.
function(vorunda_layer_of path rank_var group_var)
  set(best_length 0)
  set(rank "")
  set(group "")
  foreach(row IN LISTS VORUNDA_LAYERS)
    string(REPLACE "=" ";" parts "${row}")
    list(GET parts 0 prefix)
    list(GET parts 1 number)
    string(LENGTH "${prefix}" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL prefix AND length GREATER best_length)
      set(best_length ${length})
      set(rank ${number})
      set(group "${prefix}")
    endif()
  endforeach()
  set(${rank_var} "${rank}" PARENT_SCOPE)
  set(${group_var} "${group}" PARENT_SCOPE)
endfunction()

# Sets <result_var> to TRUE when code at layer (from_rank, from_group) may use code at
# (to_rank, to_group).
function(vorunda_layer_allows from_rank from_group to_rank to_group result_var)
  set(allowed FALSE)
  if(to_rank LESS from_rank OR to_group STREQUAL from_group)
    set(allowed TRUE)
  endif()
  set(${result_var} ${allowed} PARENT_SCOPE)
endfunction()

# The layer of a library target: the highest layer among its own sources.
function(vorunda_target_layer target rank_var group_var)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(rank "")
  set(group "")
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
    vorunda_layer_of("${relative}" source_rank source_group)
    if(NOT source_rank STREQUAL "" AND (rank STREQUAL "" OR source_rank GREATER rank))
      set(rank ${source_rank})
      set(group "${source_group}")
    endif()
  endforeach()
  set(${rank_var} "${rank}" PARENT_SCOPE)
  set(${group_var} "${group}" PARENT_SCOPE)
endfunction()

# Fails the configuration when one of the targets links a library of a layer it may not use.
function(vorunda_check_link_layers)
  set(faults "")
  foreach(target IN LISTS ARGN)
    vorunda_target_layer(${target} from_rank from_group)
    if(from_rank STREQUAL "")
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(NOT TARGET "${link}")
        continue()
      endif()
      get_target_property(imported "${link}" IMPORTED)
      if(imported)
        continue()
      endif()
      vorunda_target_layer(${link} to_rank to_group)
      if(to_rank STREQUAL "")
        continue()
      endif()
      vorunda_layer_allows(${from_rank} "${from_group}" ${to_rank} "${to_group}" allowed)
      if(NOT allowed)
        string(APPEND faults "\n  ${target} (${from_group}) links ${link} (${to_group})")
      endif()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "Libraries linking against the layers:${faults}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source root> -P VorundaLayers.cmake")
  endif()
  # A relative root (-DROOT=.) would make the globs below find nothing.
  get_filename_component(ROOT "${ROOT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  set(faults "")
  set(checked 0)
  foreach(row IN LISTS VORUNDA_LAYERS)
    string(REPLACE "=" ";" parts "${row}")
    list(GET parts 0 prefix)
    file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${prefix}*.h" "${ROOT}/${prefix}*.cpp"
         "${ROOT}/${prefix}*.c" "${ROOT}/${prefix}*.rc")
    foreach(file IN LISTS files)
      # Only the row that owns the file checks it (a longer prefix may own a file below it).
      vorunda_layer_of("${file}" from_rank from_group)
      if(NOT from_group STREQUAL prefix)
        continue()
      endif()
      math(EXPR checked "${checked} + 1")
      # One list element per line: the characters that CMake lists treat specially go first.
      file(READ "${ROOT}/${file}" content)
      string(REGEX REPLACE "[];[\\]" "_" content "${content}")
      string(REPLACE "\n" ";" lines "${content}")
      set(number 0)
      string(FIND "${file}" "ui/controls/" in_controls)
      foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        # The controls reach the program's state through their windows only: no static
        # object there may change (static const and constexpr tables are fine).
        if(in_controls EQUAL 0 AND NOT line MATCHES "^[ \t]*//"
           AND line MATCHES "(^|[^A-Za-z0-9_])(static|thread_local)[ \t]"
           AND NOT line MATCHES "static[ \t]+(const|constexpr)[ \t]")
          string(APPEND faults "\n${file}:${number}: a static object under ui/controls/ that is not const")
        endif()
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
          set(target "${CMAKE_MATCH_1}")
          vorunda_layer_of("${target}" to_rank to_group)
          if(to_rank STREQUAL "")
            continue()
          endif()
          vorunda_layer_allows(${from_rank} "${from_group}" ${to_rank} "${to_group}" allowed)
          if(NOT allowed)
            string(APPEND faults "\n${file}:${number}: includes ${target} (layer ${to_group} may not be used from ${from_group})")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(faults)
    message(FATAL_ERROR "Against the layers:${faults}")
  endif()
  if(checked EQUAL 0)
    message(FATAL_ERROR "Layers: no source file found under ${ROOT}")
  endif()
  message(STATUS "Layers: ${checked} files checked, every include points downward")
endif()
