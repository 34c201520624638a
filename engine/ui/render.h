// The render pass and its two shader programs: every visible box is drawn
// back to front from one shared unit-square vertex array, with rotation and
// the keep-aspect rule applied in the vertex shader.
#pragma once
#include <cstdint>

#include "engine/base/list.h"
#include "engine/ui/geometry.h"

struct Box;
struct Texture;

struct ShaderProgram {
    uint32_t vertexShader;
    uint32_t fragmentShader;
    uint32_t program;
};

// Builds the vertex array and the programs "Box Color Rotate" and "Box
// Texture Rotate". Failures are fatal; a shader that fails to compile or a
// program that fails to link leaves its log under "error/".
void qnCreateShaderPrograms();
void qnDestroyShaderPrograms();
ShaderProgram qnBuildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                             void (*bindAttributes)(uint32_t program));
uint32_t qnCompileShader(const char* source, uint32_t type, const char* programName);
void qnLinkProgram(uint32_t program, const char* programName);

// PreRender hooks, present the previous frame, clear, then draw every
// visible box in List order (the hover search sorted it back to front
// earlier in the frame) with the Z-hooks interleaved by depth.
void qnRenderPass(Box* hovered);

// Where the fill and outline are drawn, and where the texture is drawn:
// fitted inside keeping its aspect, aligned, keep-aspect applied. The
// geometry.h forms, on the window the frame step measured last.
Rect qnBoxRect(const Box* box);
Rect qnTextureRect(const Box* box, const Texture* texture);

// Stable insertion sort; mayStayInFront(a, b) tells whether a may stay
// before b. Item indices are kept when the List has them.
void qnSortByDepth(List* list, bool (*mayStayInFront)(void* a, void* b));
// The order used for boxes and Z-hooks: non-increasing z (farthest first).
bool qnBoxDepthOrder(void* a, void* b);
bool qnZHookDepthOrder(void* a, void* b);

// The shader sources, compiled as they stand.
extern const char* const qnColourVertexSource;
extern const char* const qnColourFragmentSource;
extern const char* const qnTextureVertexSource;
extern const char* const qnTextureFragmentSource;
