// Starts the engine in the current folder, then builds a program that
// cannot be built, so the build ends the process with its fatal code.
// Usage: shader_failure_driver vertex|fragment|link
#include <glad/gl.h>

#include <cstdio>
#include <cstring>

#include "engine/core/app.h"
#include "engine/ui/render.h"

// Refers to a name that does not exist.
static const char* const kBrokenVertex =
    "\n#version 130\nin vec2 VertPos;\nvoid main ()\n{\n    gl_Position = vec4(VertPos, 0, notDeclared);\n}\n";
static const char* const kBrokenFragment =
    "\n#version 130\nvoid main ()\n{\n    gl_FragColor = vec3(1, 0, 0);\n}\n";
// Compiles, but a program without main cannot link.
static const char* const kVertexWithoutMain =
    "\n#version 130\nin vec2 VertPos;\nvec4 helper ()\n{\n    return vec4(VertPos, 0, 1);\n}\n";

static void bindVertPos(uint32_t program) { glBindAttribLocation(program, 0, "VertPos"); }

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    qnInit("Shader failure");
    if (std::strcmp(argv[1], "vertex") == 0)
        qnBuildProgram("Broken Program", kBrokenVertex, qnColourFragmentSource, bindVertPos);
    else if (std::strcmp(argv[1], "fragment") == 0)
        qnBuildProgram("Broken Program", qnColourVertexSource, kBrokenFragment, bindVertPos);
    else if (std::strcmp(argv[1], "link") == 0)
        qnBuildProgram("Unlinkable Program", kVertexWithoutMain, qnColourFragmentSource, bindVertPos);
    else
        return 2;
    std::puts("built");
    return 3;
}
