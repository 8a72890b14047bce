# Runs PROGRAM with ARGS (a list) and fails unless it exits with STATUS.
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "${PROGRAM} ${ARGS} exited with ${status}, not ${STATUS}\n${out}${err}")
endif()
