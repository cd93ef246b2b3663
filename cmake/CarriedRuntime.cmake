# velmora_carry_runtime(TARGET): the program carries the C++ runtime, ICU
# (with its data), minizip and zlib in itself instead of loading them.
#
# As shared libraries the loader binds thousands of their symbols and
# applies some 12,000 relocations at every start, and the kernel maps each of
# them; linked in, a start maps the C library alone. The archives go first on
# the link line (whenever this is called), and mold takes a symbol from the
# first file that defines it, so the shared ICU and zlib that the libraries'
# link interfaces name go unused and --as-needed leaves them out. An archive
# adds only what the program calls. Libraries loaded on first use bring
# their own shared copies; all of them are called through C interfaces only.
# Not under the sanitizers (their runtime wants the shared C++ runtime) nor
# without mold or the archives: then the shared libstdc++ and ICU are named
# first, so the loader's look-ups of their own thousands of symbols stop
# after one or two libraries instead of walking past every other.
# The target's property VELMORA_CARRIES_RUNTIME says which of the two it got.
function(velmora_carry_runtime target)
  set(archives)
  if(VELMORA_HAS_MOLD AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    foreach(library icui18n icuuc icudata minizip z)
      find_library(VELMORA_ARCHIVE_${library} NAMES lib${library}.a)
      if(NOT VELMORA_ARCHIVE_${library})
        set(archives)
        break()
      endif()
      list(APPEND archives ${VELMORA_ARCHIVE_${library}})
    endforeach()
  endif()
  target_link_options(${target} PRIVATE -Wl,--as-needed)
  if(archives)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT libraries)
      set(libraries)
    endif()
    set_property(TARGET ${target} PROPERTY LINK_LIBRARIES ${archives} ${libraries})
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    set_property(TARGET ${target} PROPERTY VELMORA_CARRIES_RUNTIME TRUE)
  else()
    target_link_options(${target} PRIVATE LINKER:--push-state,--no-as-needed -lstdc++ -licuuc -licui18n LINKER:--pop-state)
    set_property(TARGET ${target} PROPERTY VELMORA_CARRIES_RUNTIME FALSE)
  endif()
endfunction()
