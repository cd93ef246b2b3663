# Runs one step of a scripted velmora session through the command checker:
#   cmake -DSTEP=<file> -P SessionStep.cmake
# The step file, written once every check of the session was declared, sets
# STEP_COMMAND (program and arguments), STEP_EXPECT ("0" or "failure") and
# STEP_MATCH (pass expressions, any of which may match; none means the exit
# status alone decides).
include(${STEP})
list(POP_FRONT STEP_COMMAND COMMAND)
set(ARGS ${STEP_COMMAND})
set(STATUS ${STEP_EXPECT})
set(MATCH ${STEP_MATCH})
include(${CMAKE_CURRENT_LIST_DIR}/CheckCommand.cmake)
