# The OpenGL loader is generated at build time from Debian's python3-glad.
# The system interpreter is used on purpose: the python3 first on PATH may be
# another one without the module. --reproducible keeps glad off the network.
set(GLAD_OUT "${CMAKE_BINARY_DIR}/glad")
set(GLAD_PYTHON "/usr/bin/python3" CACHE FILEPATH "Interpreter that has the glad module")
add_custom_command(
    OUTPUT "${GLAD_OUT}/src/gl.c" "${GLAD_OUT}/include/glad/gl.h"
    COMMAND "${GLAD_PYTHON}" -m glad --api gl:compatibility=3.0 --reproducible --quiet
            --out-path "${GLAD_OUT}" c
    COMMENT "Generating the OpenGL loader with glad"
    VERBATIM)
add_library(glad STATIC "${GLAD_OUT}/src/gl.c")
target_include_directories(glad SYSTEM PUBLIC "${GLAD_OUT}/include")
set_target_properties(glad PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(glad PRIVATE -w)
