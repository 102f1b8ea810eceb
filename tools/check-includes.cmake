# Fails when a layer's file includes a header of a layer it does not link. Run by the build before the
# layer compiles (CMakeLists.txt, fr_layer), as
#   cmake -DRULES=<layer's rules file> [-DSTAMP=<file touched when all is well>] -P check-includes.cmake
# The rules file sets FR_TARGET (the layer), FR_SOURCE_ROOT (where includes are rooted), FR_FOLDERS
# ("folder=target" for every layer), FR_ALLOWED (the folders the layer may include from) and FR_FILES.
# An include whose folder belongs to no layer (a file beside the includer, a system header) is not
# judged here.
cmake_minimum_required(VERSION 3.25)
if(NOT RULES)
  message(FATAL_ERROR "check-includes: no rules file given; pass -DRULES=<file>")
endif()
include(${RULES})

set(owners)
foreach(pair ${FR_FOLDERS})
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 folder)
  list(GET parts 1 owner)
  set(owner_of_${folder} ${owner})
  list(APPEND owners ${folder})
endforeach()

set(broken 0)
foreach(file ${FR_FILES})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    # The layer a header belongs to is the deepest layer folder above it.
    get_filename_component(folder "${header}" DIRECTORY)
    set(owner)
    while(folder)
      if(DEFINED owner_of_${folder})
        set(owner ${owner_of_${folder}})
        break()
      endif()
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    if(NOT owner OR folder IN_LIST FR_ALLOWED)
      continue()
    endif()
    # Only a failure pays for finding the line number.
    file(READ ${file} text)
    string(FIND "${text}" "\"${header}\"" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines number)
    math(EXPR number "${number} + 1")
    file(RELATIVE_PATH shown ${FR_SOURCE_ROOT}/.. ${file})
    set(may ${FR_ALLOWED})
    list(SORT may)
    list(JOIN may ", " may)
    message(SEND_ERROR
            "${shown}:${number}: includes \"${header}\" of layer ${owner}, which ${FR_TARGET} does not link; "
            "${FR_TARGET} may include from ${may}. Link the layer in CMakeLists.txt if it lies below, "
            "or turn the dependency around (a callback or an interface the lower layer declares).")
    math(EXPR broken "${broken} + 1")
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${FR_TARGET}: ${broken} include(s) against the layering")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
