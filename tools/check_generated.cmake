# cmake -DGENERATOR=<tool> -DOUT=<temp folder> -DDATA=<data folder> -DFILES="a;b" -P check_generated.cmake
# Regenerates the documents into OUT and fails unless each is byte for byte the committed one.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed: ${rc}")
endif()
foreach(f ${FILES})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${DATA}/${f} RESULT_VARIABLE diff)
    if(NOT diff EQUAL 0)
        message(FATAL_ERROR "data/${f} differs from what the generator writes; run the generator on data/")
    endif()
endforeach()
