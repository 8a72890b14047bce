# cmake -DGENERATOR=<tool> -DOUT=<temp folder> -DDATA=<data folder> -DFILES="a;b" [-DREAD_DATA=ON]
#       -P check_generated.cmake
# Regenerates the documents into OUT and fails unless each is byte for byte the committed one. With
# READ_DATA the generator also reads the committed folder (for documents it only partly writes).
file(REMOVE_RECURSE ${OUT})
if(READ_DATA)
    execute_process(COMMAND ${GENERATOR} ${OUT} ${DATA} RESULT_VARIABLE rc)
else()
    execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed: ${rc}")
endif()
foreach(f ${FILES})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${DATA}/${f} RESULT_VARIABLE diff)
    if(NOT diff EQUAL 0)
        message(FATAL_ERROR "data/${f} differs from what the generator writes; run the generator on data/")
    endif()
endforeach()
