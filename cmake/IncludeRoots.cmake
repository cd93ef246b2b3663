# Include roots: a library's headers are reachable only through a folder of
# its own in the build tree, Include/<library>, which mirrors the folders the
# library owns (scripts/layers.txt) with symbolic links, so include paths stay
# rooted at the tree ("Platform/Foundation/Values/String.hpp"). A library
# exports its root to the targets that link it, and with it the roots of its
# public dependencies; an include of a library that is not linked then fails
# to compile ("No such file or directory"). The layering test still checks the
# stricter rule that a library names every library it includes directly.
#
# Folders owned by another library inside a library's folder
# ("Platform/Data/Testing" inside "Platform/Data") are left out of its root.
# The compiler sees the same relative paths in every clone, so the compiler
# cache is shared between them as before.

if(NOT VELMORA_LAYERS_FILE)
  set(VELMORA_LAYERS_FILE ${PROJECT_SOURCE_DIR}/scripts/layers.txt)
endif()
set(VELMORA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/Include)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMORA_LAYERS_FILE})

# Reads which library owns which folders, as "folder|library" entries.
function(velmora_read_layers)
  set(owned "")
  file(STRINGS ${VELMORA_LAYERS_FILE} lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(REMOVE_ITEM fields "")
    list(LENGTH fields count)
    if(count LESS 3)
      continue()
    endif()
    list(POP_FRONT fields layer library)
    # Only LAYER LIBRARY FOLDER… lines own folders (the check's other lines
    # begin with a word).
    if(NOT layer MATCHES "^[0-9]+$")
      continue()
    endif()
    foreach(folder IN LISTS fields)
      string(REGEX REPLACE "/+$" "" folder "${folder}")
      list(APPEND owned "${folder}|${library}")
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY VELMORA_OWNED_FOLDERS "${owned}")
endfunction()
velmora_read_layers()

# The folders of the tree a library owns; a library missing from the layers
# file (the layering test reports it) owns the folder of its CMakeLists.
function(velmora_folders_of library out)
  get_property(owned GLOBAL PROPERTY VELMORA_OWNED_FOLDERS)
  set(folders "")
  foreach(entry IN LISTS owned)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 1 owner)
    if(owner STREQUAL library)
      list(GET entry 0 folder)
      list(APPEND folders ${folder})
    endif()
  endforeach()
  if(NOT folders)
    file(RELATIVE_PATH folders ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Links FOLDER of the tree into ROOT, leaving out the folders beneath it that
# a library other than LIBRARY owns: their parents become real folders whose
# other entries are linked one by one (and noticed when added or removed).
function(velmora_mirror_folder root folder library)
  get_property(owned GLOBAL PROPERTY VELMORA_OWNED_FOLDERS)
  set(foreign "")
  foreach(entry IN LISTS owned)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 other)
    list(GET entry 1 owner)
    string(FIND "${other}" "${folder}/" position)
    if(position EQUAL 0 AND NOT owner STREQUAL library)
      list(APPEND foreign ${other})
    endif()
  endforeach()
  if(NOT foreign)
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    return()
  endif()
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/${folder}/*)
  foreach(entry IN LISTS entries)
    if(entry IN_LIST foreign)
      continue()
    endif()
    set(holds_foreign OFF)
    foreach(other IN LISTS foreign)
      string(FIND "${other}" "${entry}/" position)
      if(position EQUAL 0)
        set(holds_foreign ON)
      endif()
    endforeach()
    if(holds_foreign)
      velmora_mirror_folder(${root} ${entry} ${library})
    else()
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${entry} ${root}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# Gives TARGET the include root of LIBRARY's folders, with SCOPE (PUBLIC for a
# library, INTERFACE for a header-only one, PRIVATE for a program that only
# reads its own folder's headers).
function(velmora_include_root target scope library)
  set(root ${VELMORA_INCLUDE_ROOTS}/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  velmora_folders_of(${library} folders)
  foreach(folder IN LISTS folders)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${folder})
      velmora_mirror_folder(${root} ${folder} ${library})
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# A program (test program, host, benchmark) reads the headers of its own
# folder besides those of the libraries it links.
function(velmora_program_include_root target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${VELMORA_INCLUDE_ROOTS}/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  velmora_mirror_folder(${root} ${folder} "")
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# A program that compiles a source of another program's folder (a test that
# fills a home as a benchmark does) also reads that folder's headers.
function(velmora_program_reads_folder target folder)
  set(root ${VELMORA_INCLUDE_ROOTS}/${target}+${folder})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  velmora_mirror_folder(${root} ${folder} "")
  target_include_directories(${target} PRIVATE ${root})
endfunction()
