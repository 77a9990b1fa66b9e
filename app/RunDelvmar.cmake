# One end-to-end run of delvmar for CTest, in a data folder of its own made fresh for the run:
#   cmake -DDELVMAR=<exe> -DWORK=<dir> -DEXPECT_EXIT=<0|nonzero> -DPASS=<regex> [-DFAIL=<regex>]
#         [-DFRAMES=<n>] [-DEXPECT_FILES=<name,name,...>]
#         [-DBUNDLES=<built bundle dir> [-DDAMAGE=<glob>] [-DREMOVE=<glob>] [-DFIRST_FRAMES=<n>]]
#         -P RunDelvmar.cmake
# EXPECT_FILES must exist in the data folder afterwards. With BUNDLES, the run reads a copy of the
# bundle folder in which the files matching DAMAGE hold text instead of an archive and those
# matching REMOVE are gone; with FIRST_FRAMES, a good run of that many frames on the same data folder
# and the intact copy comes first, so the bundle cache holds copies of the intact bundles. No network is reachable: every address goes to a proxy port on the
# loopback that accepts nothing.
foreach(required DELVMAR WORK EXPECT_EXIT PASS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RunDelvmar.cmake: ${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)
set(args --headless --data ${WORK}/data)
if(DEFINED FRAMES)
  list(APPEND args --frames ${FRAMES})
endif()

set(ENV{http_proxy} "http://127.0.0.1:9")
set(ENV{https_proxy} "http://127.0.0.1:9")
set(ENV{HTTP_PROXY} "http://127.0.0.1:9")
set(ENV{HTTPS_PROXY} "http://127.0.0.1:9")
set(ENV{ALL_PROXY} "http://127.0.0.1:9")
unset(ENV{no_proxy})
unset(ENV{NO_PROXY})

if(DEFINED BUNDLES)
  file(COPY ${BUNDLES}/ DESTINATION ${WORK}/bundles)
  list(APPEND args --bundles ${WORK}/bundles)
  if(DEFINED FIRST_FRAMES)
    execute_process(COMMAND ${DELVMAR} --headless --frames ${FIRST_FRAMES} --data ${WORK}/data
                            --bundles ${WORK}/bundles
                    OUTPUT_VARIABLE first ERROR_VARIABLE first RESULT_VARIABLE code TIMEOUT 60)
    if(NOT code EQUAL 0 OR NOT first MATCHES "LaunchGame")
      message(FATAL_ERROR "The first run failed (${code}):\n${first}")
    endif()
  endif()
  if(DEFINED DAMAGE)
    file(GLOB damaged ${WORK}/bundles/${DAMAGE})
    foreach(f ${damaged})
      file(WRITE ${f} "damaged")
    endforeach()
  endif()
  if(DEFINED REMOVE)
    file(GLOB removed ${WORK}/bundles/${REMOVE})
    file(REMOVE ${removed})
  endif()
endif()

execute_process(COMMAND ${DELVMAR} ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE out
                RESULT_VARIABLE code TIMEOUT 60)
message("${out}")
if(NOT code MATCHES "^[0-9]+$")
  message(FATAL_ERROR "delvmar did not end by itself: ${code}")
endif()
if(EXPECT_EXIT STREQUAL "nonzero")
  if(code EQUAL 0)
    message(FATAL_ERROR "delvmar exited 0; a failure exit was expected")
  endif()
elseif(NOT code EQUAL EXPECT_EXIT)
  message(FATAL_ERROR "delvmar exited ${code}; ${EXPECT_EXIT} was expected")
endif()
if(NOT out MATCHES "${PASS}")
  message(FATAL_ERROR "The log does not match: ${PASS}")
endif()
if(DEFINED FAIL AND out MATCHES "${FAIL}")
  message(FATAL_ERROR "The log matches what must not happen: ${FAIL}")
endif()
if(DEFINED EXPECT_FILES)
  string(REPLACE "," ";" expected "${EXPECT_FILES}")
  foreach(name ${expected})
    if(NOT EXISTS ${WORK}/data/${name})
      message(FATAL_ERROR "The data folder has no ${name}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${WORK})
