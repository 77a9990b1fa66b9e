# Build work. The suite builds the whole tree twice (sanitized, then optimised); most of that time
# is the code every file emits again for the inline and template functions of shared headers.

# Unity batches: each target compiles its sources a few files at a time in one translation unit,
# so the shared inline code is parsed and emitted once per batch. A file whose file-local names
# clash with a neighbour's is listed in DELVMAR_UNITY_ALONE and compiled on its own.
option(DELVMAR_UNITY "Compile each target's sources in batches of DELVMAR_UNITY_BATCH files" ON)
set(DELVMAR_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
set(CMAKE_UNITY_BUILD ${DELVMAR_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${DELVMAR_UNITY_BATCH})
include(cmake/UnityAlone.cmake)
list(TRANSFORM DELVMAR_UNITY_ALONE PREPEND ${PROJECT_SOURCE_DIR}/)

# Source properties hold per folder: called once at the end of the top-level list, it marks the
# files in every folder that defines targets.
function(delvmar_unity_alone)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    list(APPEND pending ${subdirs})
  endwhile()
  if(DELVMAR_UNITY_ALONE)
    set_source_files_properties(${DELVMAR_UNITY_ALONE} DIRECTORY ${dirs}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# lld links the large test programs in a fraction of ld.bfd's time; the default linker stays
# where lld is not installed.
option(DELVMAR_LLD "Link with lld when the compiler accepts -fuse-ld=lld" ON)
if(DELVMAR_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld DELVMAR_HAVE_LLD)
  if(DELVMAR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Sanitizer reports need file and line in their stack traces, not full debug information
# (a later -g level wins over the configuration's -g).
option(DELVMAR_FULL_DEBUG_INFO "Keep full debug information in sanitized builds" OFF)
if(DELVMAR_SANITIZE AND NOT DELVMAR_FULL_DEBUG_INFO)
  add_compile_options(-g1)
endif()
