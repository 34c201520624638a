/*
 * Constructing a GlSpy saves six of glad's function pointers and puts the wrappers below in their
 * place; destroying it puts them back. Each wrapper appends a GlCall to the live spy's calls and
 * forwards to the saved function. OpenGL passes the wrappers no context of their own, so they find
 * the spy through one file-level pointer. That allows a single spy at a time, created after glad
 * has loaded its pointers and used with a context current.
 */
#include "tests/engine/ui/gl_spy.h"

#include <glad/gl.h>

namespace {

GlSpy* spy;
PFNGLDRAWARRAYSPROC realDrawArrays;
PFNGLUSEPROGRAMPROC realUseProgram;
PFNGLBINDTEXTUREPROC realBindTexture;
PFNGLUNIFORM1FPROC realUniform1f;
PFNGLUNIFORM2FPROC realUniform2f;
PFNGLUNIFORM4FPROC realUniform4f;

uint32_t current(GLenum what) {
    GLint value = 0;
    glad_glGetIntegerv(what, &value);
    return static_cast<uint32_t>(value);
}

GlCall call(GlCall::Kind kind) {
    // Zeroing the record first leaves 0 in the fields that a kind of call does not use.
    GlCall c{};
    c.kind = kind;
    c.program = current(GL_CURRENT_PROGRAM);
    return c;
}

void GLAD_API_PTR drawArrays(GLenum mode, GLint first, GLsizei count) {
    GlCall c = call(GlCall::Draw);
    c.mode = mode;
    c.count = count;
    c.texture = current(GL_TEXTURE_BINDING_2D);
    spy->calls.push_back(c);
    realDrawArrays(mode, first, count);
}

void GLAD_API_PTR useProgram(GLuint program) {
    // The real call goes first here, unlike in the other wrappers, so that the program read back
    // is the new one.
    realUseProgram(program);
    spy->calls.push_back(call(GlCall::UseProgram));
}

void GLAD_API_PTR bindTexture(GLenum target, GLuint texture) {
    GlCall c = call(GlCall::BindTexture);
    c.mode = target;
    c.texture = texture;
    spy->calls.push_back(c);
    realBindTexture(target, texture);
}

void GLAD_API_PTR uniform1f(GLint location, GLfloat v0) {
    // Only the location is kept, not the value. Programs number their uniforms independently, so a
    // location means something only together with the recorded program.
    GlCall c = call(GlCall::Uniform1f);
    c.location = location;
    spy->calls.push_back(c);
    realUniform1f(location, v0);
}

void GLAD_API_PTR uniform2f(GLint location, GLfloat v0, GLfloat v1) {
    GlCall c = call(GlCall::Uniform2f);
    c.location = location;
    spy->calls.push_back(c);
    realUniform2f(location, v0, v1);
}

void GLAD_API_PTR uniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    GlCall c = call(GlCall::Uniform4f);
    c.location = location;
    spy->calls.push_back(c);
    realUniform4f(location, v0, v1, v2, v3);
}

}  // namespace

GlSpy::GlSpy() {
    spy = this;
    // A second spy made while one is alive would save the wrappers as the real functions, and each
    // wrapper would then call itself without end.
    realDrawArrays = glad_glDrawArrays;
    realUseProgram = glad_glUseProgram;
    realBindTexture = glad_glBindTexture;
    realUniform1f = glad_glUniform1f;
    realUniform2f = glad_glUniform2f;
    realUniform4f = glad_glUniform4f;
    glad_glDrawArrays = drawArrays;
    glad_glUseProgram = useProgram;
    glad_glBindTexture = bindTexture;
    glad_glUniform1f = uniform1f;
    glad_glUniform2f = uniform2f;
    glad_glUniform4f = uniform4f;
}

GlSpy::~GlSpy() {
    glad_glDrawArrays = realDrawArrays;
    glad_glUseProgram = realUseProgram;
    glad_glBindTexture = realBindTexture;
    glad_glUniform1f = realUniform1f;
    glad_glUniform2f = realUniform2f;
    glad_glUniform4f = realUniform4f;
    spy = nullptr;
}

// Marks share the vector with the OpenGL calls, so their index shows what was issued before and
// after them.
void GlSpy::mark(const std::string& what) {
    GlCall c = call(GlCall::Mark);
    c.mark = what;
    calls.push_back(c);
}

int GlSpy::count(GlCall::Kind kind) const {
    int n = 0;
    for (const GlCall& c : calls) n += c.kind == kind;
    return n;
}

std::vector<GlCall> GlSpy::of(GlCall::Kind kind) const {
    std::vector<GlCall> out;
    for (const GlCall& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

int GlSpy::uniformSets(uint32_t program, const char* name) const {
    // OpenGL answers -1 for a name that is not an active uniform, which then matches only calls
    // recorded with location -1.
    const GLint location = glad_glGetUniformLocation(program, name);
    int n = 0;
    for (const GlCall& c : calls)
        n += (c.kind == GlCall::Uniform1f || c.kind == GlCall::Uniform2f || c.kind == GlCall::Uniform4f) &&
             c.program == program && c.location == location;
    return n;
}

GlSpy* activeGlSpy() { return spy; }

// Zero is tested first because asking for a uniform of program 0 raises an OpenGL error.
bool isTextureProgram(uint32_t program) { return program != 0 && glad_glGetUniformLocation(program, "Mask") >= 0; }

bool isColourProgram(uint32_t program) { return program != 0 && glad_glGetUniformLocation(program, "Color") >= 0; }
