# delvmar_add_bundle(<target> SOURCE <dir> OUTPUT <file> [NAME <name>] [PREFIX <prefix>] [SCALE <n>]
#                    [ART <dir>] [UNSAFE_NAMES] [LINK <entry> <target>])
#
# Adds a custom target that packs every file under SOURCE into the bundle OUTPUT with
# delvmar_bundler. Files ending in ".sprites.json" become sprite sheets (rectangles multiplied
# by SCALE), every other file a text asset. Asset names are the relative paths, after PREFIX.
# With ART, every sheet also gets its atlas picture, drawn from the SVG files in that folder.
# UNSAFE_NAMES and LINK exist only so tests can build bundles the loader must refuse.
function(delvmar_add_bundle TARGET)
  cmake_parse_arguments(B "UNSAFE_NAMES" "SOURCE;OUTPUT;NAME;PREFIX;SCALE;ART" "LINK" ${ARGN})
  if(NOT B_SOURCE OR NOT B_OUTPUT)
    message(FATAL_ERROR "delvmar_add_bundle(${TARGET}): SOURCE and OUTPUT are required")
  endif()
  set(args --input ${B_SOURCE} --output ${B_OUTPUT})
  if(B_NAME)
    list(APPEND args --name ${B_NAME})
  endif()
  if(DEFINED B_PREFIX)
    list(APPEND args --prefix ${B_PREFIX})
  endif()
  if(B_SCALE)
    list(APPEND args --scale ${B_SCALE})
  endif()
  set(art_inputs)
  if(B_ART)
    list(APPEND args --art ${B_ART})
    file(GLOB_RECURSE art_inputs CONFIGURE_DEPENDS ${B_ART}/*)
  endif()
  if(B_UNSAFE_NAMES)
    list(APPEND args --unsafe-names)
  endif()
  if(B_LINK)
    list(GET B_LINK 0 link_entry)
    list(GET B_LINK 1 link_target)
    list(APPEND args --link ${link_entry} ${link_target})
  endif()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${B_SOURCE}/*)
  add_custom_command(OUTPUT ${B_OUTPUT}
    COMMAND delvmar_bundler ${args}
    DEPENDS delvmar_bundler ${inputs} ${art_inputs}
    COMMENT "Bundling ${B_OUTPUT}"
    VERBATIM)
  add_custom_target(${TARGET} DEPENDS ${B_OUTPUT})
endfunction()

# delvmar_add_atlas_bundles(<target> OUTPUT_DIR <dir> [KEYS core game])
#
# Builds the built-in atlas bundles <key>_x2 .. <key>_x5.bundle from assets/atlases/<key> into
# OUTPUT_DIR, each with its sprites under "Assets/Atlases/x<n>" as the atlas caches expect and the
# pictures drawn from assets/art/<key>.
function(delvmar_add_atlas_bundles TARGET)
  cmake_parse_arguments(A "" "OUTPUT_DIR" "KEYS" ${ARGN})
  if(NOT A_KEYS)
    set(A_KEYS core game)
  endif()
  set(parts)
  foreach(key ${A_KEYS})
    foreach(n 2 3 4 5)
      delvmar_add_bundle(${TARGET}_${key}_x${n}
        SOURCE ${PROJECT_SOURCE_DIR}/assets/atlases/${key}
        OUTPUT ${A_OUTPUT_DIR}/${key}_x${n}.bundle
        NAME ${key}_x${n} PREFIX Assets/Atlases/x${n} SCALE ${n} ART ${PROJECT_SOURCE_DIR}/assets/art/${key})
      list(APPEND parts ${TARGET}_${key}_x${n})
    endforeach()
  endforeach()
  add_custom_target(${TARGET})
  add_dependencies(${TARGET} ${parts})
endfunction()
