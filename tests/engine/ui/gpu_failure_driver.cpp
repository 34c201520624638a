// Starts the engine in the current folder, then provokes one failure of the
// GPU side, which must end the process with its fatal code.
// Usage: gpu_failure_driver CASE
//   vertex, fragment, link: build a program that cannot be built;
//   image-name, text-name, pixels-name: OpenGL hands out no texture name;
//   image-convert, text-convert: converting the pixels runs out of memory;
//   text-render: rendering the text runs out of memory.
#include <SDL.h>
#include <SDL_image.h>
#include <glad/gl.h>

#include <cstdio>
#include <cstring>

#include "engine/core/app.h"
#include "engine/ui/render.h"
#include "engine/ui/texture.h"

namespace {

// Refers to a name that does not exist.
const char* const BrokenVertex =
    "\n#version 130\nin vec2 VertPos;\nvoid main ()\n{\n    gl_Position = vec4(VertPos, 0, notDeclared);\n}\n";
const char* const BrokenFragment = "\n#version 130\nvoid main ()\n{\n    gl_FragColor = vec3(1, 0, 0);\n}\n";
// Compiles, but a program without main cannot link.
const char* const VertexWithoutMain =
    "\n#version 130\nin vec2 VertPos;\nvec4 helper ()\n{\n    return vec4(VertPos, 0, 1);\n}\n";
const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void bindVertPos(uint32_t program) { glBindAttribLocation(program, 0, "VertPos"); }

// SDL's allocations fail while armed (the surface conversion and the text
// rendering allocate through SDL).
bool failSdlAllocations = false;
SDL_malloc_func realMalloc;
SDL_calloc_func realCalloc;
SDL_realloc_func realRealloc;
SDL_free_func realFree;
void* failingMalloc(size_t size) { return failSdlAllocations ? nullptr : realMalloc(size); }
void* failingCalloc(size_t n, size_t size) { return failSdlAllocations ? nullptr : realCalloc(n, size); }
void* failingRealloc(void* p, size_t size) { return failSdlAllocations ? nullptr : realRealloc(p, size); }

// The texture name is made just before the conversion: a wrapper around
// it either refuses the name or arms the allocation failure.
PFNGLGENTEXTURESPROC realGenTextures;
bool refuseName = false;
void GLAD_API_PTR genTextures(GLsizei n, GLuint* names) {
    if (refuseName) {
        for (GLsizei i = 0; i < n; i++) names[i] = 0;
        return;
    }
    realGenTextures(n, names);
    failSdlAllocations = true;
}

bool writeImage(const char* path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    SDL_FillRect(s, nullptr, 0xffffffffu);
    const bool ok = IMG_SavePNG(s, path) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const char* which = argv[1];
    SDL_GetOriginalMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
    SDL_SetMemoryFunctions(failingMalloc, failingCalloc, failingRealloc, realFree);
    qnInit("GPU failure");
    if (!writeImage("image.png")) return 3;
    Font* font = qnLoadFont(FontFile);
    if (!font) return 3;

    if (std::strcmp(which, "vertex") == 0) {
        qnBuildProgram("Broken Program", BrokenVertex, qnColourFragmentSource, bindVertPos);
    } else if (std::strcmp(which, "fragment") == 0) {
        qnBuildProgram("Broken Program", qnColourVertexSource, BrokenFragment, bindVertPos);
    } else if (std::strcmp(which, "link") == 0) {
        qnBuildProgram("Unlinkable Program", VertexWithoutMain, qnColourFragmentSource, bindVertPos);
    } else {
        realGenTextures = glad_glGenTextures;
        glad_glGenTextures = genTextures;
        refuseName = std::strstr(which, "-name") != nullptr;
        const uint8_t pixels[4] = {255, 255, 255, 255};
        if (std::strncmp(which, "image-", 6) == 0) {
            qnLoadImage("image.png");
        } else if (std::strncmp(which, "text-", 5) == 0) {
            if (std::strcmp(which, "text-render") == 0) failSdlAllocations = true;
            qnRenderText("Back", 0xffffffffu, font);
        } else if (std::strcmp(which, "pixels-name") == 0) {
            qnTextureFromPixels(1, 1, pixels, true);
        } else {
            return 2;
        }
    }
    failSdlAllocations = false;
    std::puts("survived");
    return 3;
}
