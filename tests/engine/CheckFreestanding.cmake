# Compiles SOURCE with COMPILER and FLAGS ("|"-separated) into OBJECT and fails
# when the object needs any symbol from outside (`nm -u` lists one): code that
# is to run without a C library must not call one, not even a memcpy that the
# compiler made from a loop.
string(REPLACE "|" ";" flags "${FLAGS}")
execute_process(COMMAND ${COMPILER} ${flags} -c ${SOURCE} -o ${OBJECT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not compile with ${COMPILER} ${flags}")
endif()
execute_process(COMMAND ${NM} -u ${OBJECT} OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} cannot read ${OBJECT}")
endif()
if(NOT undefined STREQUAL "")
  message(FATAL_ERROR "${SOURCE} built with ${COMPILER} ${flags} needs:\n${undefined}")
endif()
message(STATUS "${SOURCE} needs nothing from outside (${COMPILER} ${flags})")
