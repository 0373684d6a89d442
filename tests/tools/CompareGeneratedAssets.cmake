# Runs the asset generator into SCRATCH and compares every file it writes with the same file below ASSETS.
# Usage: cmake -DGENERATOR=<orb-assetgen> -DASSETS=<repo>/assets -DSCRATCH=<folder> [-DEMULATOR=<runner>]
#        -P CompareGeneratedAssets.cmake
# EMULATOR runs a generator built for another system (Wine for the Windows build).
foreach(variable GENERATOR ASSETS SCRATCH)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CompareGeneratedAssets.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
    COMMAND ${EMULATOR} "${GENERATOR}" --out "${SCRATCH}" --font "${ASSETS}/game/SpaceMono-Bold.ttf"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "orb-assetgen --out ${SCRATCH} failed (${status}):\n${output}${errors}")
endif()

file(GLOB_RECURSE generated RELATIVE "${SCRATCH}" "${SCRATCH}/*")
list(SORT generated)
list(LENGTH generated count)
if(count EQUAL 0)
    message(FATAL_ERROR "orb-assetgen wrote no files into ${SCRATCH}")
endif()

set(differing "")
foreach(path IN LISTS generated)
    if(NOT EXISTS "${ASSETS}/${path}")
        list(APPEND differing "${path} (not committed)")
        continue()
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/${path}" "${ASSETS}/${path}"
        RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
        list(APPEND differing "${path}")
    endif()
endforeach()

if(differing)
    list(JOIN differing "\n  " listing)
    message(FATAL_ERROR "generated files differ from the committed ones:\n  ${listing}\n"
                        "Regenerate them from the repository root with: orb-assetgen --out assets")
endif()
message(STATUS "all ${count} generated files match the committed ones")
