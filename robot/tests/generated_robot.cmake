# Runs the robot generator into the build and compares its output with the
# shipped robot.dat: cmake -DPYTHON=... -DGENERATOR=... -DOUTPUT=... -DSHIPPED=... -P
execute_process(COMMAND ${PYTHON} ${GENERATOR} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${SHIPPED}
  RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "robot.dat differs from what tools/make_robot.py writes: run it again")
endif()
