// Records the OpenGL calls the render pass makes, by swapping counting
// wrappers into the loader's function pointers for the spy's lifetime. The
// real functions still run, so the frame is drawn as usual.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GlCall {
    enum Kind { Draw, UseProgram, BindTexture, Uniform1f, Uniform2f, Uniform4f, Mark } kind;
    uint32_t mode;     // Draw: primitive; BindTexture: target
    int32_t count;     // Draw: vertices
    uint32_t program;  // the program in use when the call was made (UseProgram: the new one)
    uint32_t texture;  // Draw: the 2D texture bound; BindTexture: the name bound
    int32_t location;  // uniforms
    std::string mark;  // Mark: set by the test (a hook ran, for instance)
};

class GlSpy {
public:
    GlSpy();
    ~GlSpy();
    GlSpy(const GlSpy&) = delete;
    GlSpy& operator=(const GlSpy&) = delete;

    std::vector<GlCall> calls;
    void mark(const std::string& what);
    int count(GlCall::Kind kind) const;
    std::vector<GlCall> of(GlCall::Kind kind) const;
    // Uniform calls on program that set the uniform called name.
    int uniformSets(uint32_t program, const char* name) const;
};

// The spy recording now, or null.
GlSpy* activeGlSpy();
// Whether program is the texture program (it has a "Mask" uniform).
bool isTextureProgram(uint32_t program);
bool isColourProgram(uint32_t program);
