// Building the shader programs. A shader that fails to compile or a program
// that fails to link leaves its log under "error/" and ends the program.
#include <glad/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/base/fatal_codes.h"
#include "engine/base/memory.h"
#include "engine/core/app.h"
#include "engine/ui/render.h"

// "error/<kind>-log_<time>.txt", the time in whole seconds cut to 32 bits,
// upper-case hexadecimal.
static FILE* openLog(const char* kind) {
    // The error_code form does not throw on failure; if the directory cannot be made, fopen fails
    // and the callers answer the null with their own fatal code.
    std::error_code ec;
    std::filesystem::create_directory("error", ec);  // may already exist
    char path[64];
    // %lX reads an unsigned long, hence the outer cast. For example, 1700000000 seconds and the
    // kind "compile" give "error/compile-log_6553F100.txt".
    std::snprintf(path, sizeof path, "error/%s-log_%lX.txt", kind,
                  static_cast<unsigned long>(static_cast<uint32_t>(std::time(nullptr))));
    return std::fopen(path, "w");
}

// Returns a compiled shader or ends in qnFatal. No return follows the last call, so the function
// depends on qnFatal not coming back.
uint32_t qnCompileShader(const char* source, uint32_t type, const char* programName) {
    GLuint shader = glCreateShader(type);
    if (shader == 0) qnFatal("Couldn't generate UI color program fragment shader.", FatalShaderObject);
    // The null length array makes GL read the source up to its terminating zero.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return shader;

    FILE* log = openLog("compile");
    if (!log) qnFatal("Couldn't compile shader, couldn't generate log.", FatalCompileNoLog);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL reports a length of 0 when there is no log; the extra byte and the zero written next make
    // text a valid empty string in that case.
    char* text = static_cast<char*>(qnAlloc(static_cast<size_t>(length) + 1));
    text[0] = 0;
    glGetShaderInfoLog(shader, length, nullptr, text);
    std::fprintf(log, "Shader Name: \"%s\" (%s Shader)\n\n-- SOURCE CODE --\n\n%s\n\n-- COMPILE LOG --\n\n%s",
                 programName, type == GL_VERTEX_SHADER ? "Vertex" : "Fragment", source, text);
    std::free(text);
    std::fclose(log);
    qnFatal("Couldn't compile shader, generated log file.", FatalCompile);
}

void qnLinkProgram(uint32_t program, const char* programName) {
    glLinkProgram(program);
    // Starting from GL_FALSE means that a query which writes nothing counts as a failed link.
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return;

    FILE* log = openLog("link");
    if (!log) qnFatal("Couldn't link shaders, couldn't generate log.", FatalLinkNoLog);
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    char* text = static_cast<char*>(qnAlloc(static_cast<size_t>(length) + 1));
    text[0] = 0;
    glGetProgramInfoLog(program, length, nullptr, text);
    std::fprintf(log, "Program Name: \"%s\"\n\n-- LINK LOG --\n\n%s", programName, text);
    std::free(text);
    std::fclose(log);
    qnFatal("Couldn't link shaders, generated log file.", FatalLink);
}

// The order matters: bindAttributes needs an existing program, and its bindings count from the
// next link. Both shaders stay attached and the caller owns all three objects; for the box
// programs qnDestroyShaderPrograms deletes them.
ShaderProgram qnBuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                             void (*bindAttributes)(uint32_t program)) {
    ShaderProgram p;
    p.vertexShader = qnCompileShader(vertexSource, GL_VERTEX_SHADER, name);
    p.fragmentShader = qnCompileShader(fragmentSource, GL_FRAGMENT_SHADER, name);
    p.program = glCreateProgram();
    if (p.program == 0) qnFatal("Couldn't generate shader program object.", FatalProgramObject);
    glAttachShader(p.program, p.vertexShader);
    glAttachShader(p.program, p.fragmentShader);
    bindAttributes(p.program);
    qnLinkProgram(p.program, name);
    return p;
}
