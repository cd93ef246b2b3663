# Compiler cache: used when ccache is installed and the caller chose no other
# launcher. Paths under the source tree are hashed relative to it, so a fresh
# clone in another folder (a CI run, a work tree) reuses the same cache, which
# stays in the user's home (ccache's default).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(VELMORA_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=true
    # Precompiled headers are only safe to cache with these sloppiness flags.
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${VELMORA_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMORA_CCACHE_LAUNCHER})
endif()
