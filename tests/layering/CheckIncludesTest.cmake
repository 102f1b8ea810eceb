# The include check the build runs before each layer compiles (tools/check-includes.cmake), on a small
# tree shaped like the engine's: a root folder over an area folder, and a layer on top of both.
#   cmake -DCHECKER=<check-includes.cmake> -DFIXTURE=<fixture folder> -DWORK=<scratch folder> -P CheckIncludesTest.cmake
cmake_minimum_required(VERSION 3.25)
set(folders "base/area=fixture_area;base=fixture_base;top=fixture_top")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures 0)

# check(<layer> <allowed folders> <files> <expect: pass|fail> [<text the output must hold>...])
function(check layer allowed files expect)
  set(rules ${WORK}/${layer}.cmake)
  set(stamp ${WORK}/${layer}.checked)
  file(REMOVE ${stamp})
  list(TRANSFORM files PREPEND ${FIXTURE}/)
  file(WRITE ${rules} "set(FR_TARGET ${layer})\nset(FR_SOURCE_ROOT \"${FIXTURE}\")\nset(FR_FOLDERS \"${folders}\")\n"
                      "set(FR_ALLOWED \"${allowed}\")\nset(FR_FILES \"${files}\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -DSTAMP=${stamp} -P ${CHECKER}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # CMake wraps long messages; the wanted texts are matched against the output unwrapped.
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
  set(problems)
  if(expect STREQUAL "pass" AND (NOT rc EQUAL 0 OR NOT EXISTS ${stamp}))
    list(APPEND problems "expected to pass, exit ${rc}")
  elseif(expect STREQUAL "fail" AND (rc EQUAL 0 OR EXISTS ${stamp}))
    list(APPEND problems "expected to fail, but it passed (or touched its stamp)")
  endif()
  foreach(want ${ARGN})
    string(FIND "${flat}" "${want}" at)
    if(at EQUAL -1)
      list(APPEND problems "no '${want}' in the output")
    endif()
  endforeach()
  if(problems)
    message(SEND_ERROR "${layer}: ${problems}\n--- output ---\n${out}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# A layer may include its own folder, what it links, and what those link in turn; a quoted include of
# no layer's folder ("Beside.h") and a system header are left alone.
check(fixture_top "top;base;base/area" "top/Top.cpp;top/Top.h" pass)
check(fixture_base "base;base/area" "base/Root.h" pass)
check(fixture_area "base/area" "base/area/Area.h" pass)
# The area below the root must not reach up into it: "base/Root.h" belongs to the root even though the
# area's folder lies inside the root's. Each bad include is named with its file, line and owner, and
# the count ends the report.
check(fixture_area "base/area" "base/area/Area.h;base/area/Up.h" fail
      "fixture/base/area/Up.h:2: includes \"base/Root.h\" of layer fixture_base, which fixture_area does not link; fixture_area may include from base/area."
      "fixture/base/area/Up.h:3: includes \"top/Top.h\" of layer fixture_top"
      "fixture_area: 2 include(s) against the layering")
# And the other way: an area's header belongs to the area, not to the root folder it lies in, so a
# layer that links the root alone may not include it.
check(fixture_base "base" "base/Root.h" fail
      "fixture/base/Root.h:2: includes \"base/area/Area.h\" of layer fixture_area, which fixture_base does not link")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the include check failed")
endif()
