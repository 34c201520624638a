/*
 * Sets up the GL objects for box drawing and draws frames with them. qnCreateShaderPrograms must
 * run first, because it fills the program, uniform and vertex array variables that the pass reads.
 * qnRenderPass presents the picture drawn last time, clears, and walks qnBoxes in list order,
 * running Z-hooks between boxes by comparing z. Each visible box goes through drawBox, which picks
 * the plain or hover looks and issues up to four draws. A PassState travels along the walk to skip
 * repeated GL switches and is reset after hooks.
 */
#include "engine/ui/render.h"

#include <SDL.h>
#include <glad/gl.h>

#include <initializer_list>

#include "engine/base/fatal_codes.h"
#include "engine/base/index_field.h"
#include "engine/core/app.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/geometry.h"
#include "engine/ui/texture.h"

namespace {

struct ColourUniforms {
    GLint xywh, rotPoint, windowAspect, sinValue, cosValue, color;
};

struct TextureUniforms {
    GLint xywh, rotPoint, windowAspect, sinValue, cosValue, tex, mask;
};

ShaderProgram colourProgram, textureProgram;
ColourUniforms colourU;
TextureUniforms textureU;
GLuint boxArray, boxBuffer;

// The corners run round the square, so the same four vertices serve as a triangle fan for fills
// and as a line loop for outlines.
const float UnitSquare[8] = {0, 1, 1, 1, 1, 0, 0, 0};

// Fixes VertPos at attribute 0, the index the vertex array enables. It must run before linking,
// since a binding takes effect at link time.
void bindVertPos(uint32_t program) { glBindAttribLocation(program, 0, "VertPos"); }

// Red sits in the lowest byte and alpha in the highest; k is about 1/255. For example 0x800000ff
// gives red 1, green 0, blue 0 and alpha about 0.5.
void setColour(GLint location, uint32_t c) {
    const float k = 0.003921569f;
    glUniform4f(location, static_cast<float>(c & 0xff) * k, static_cast<float>((c >> 8) & 0xff) * k,
                static_cast<float>((c >> 16) & 0xff) * k, static_cast<float>(c >> 24) * k);
}

}  // namespace

void qnCreateShaderPrograms() {
    glGenVertexArrays(1, &boxArray);
    if (boxArray == 0) qnFatal("Failed to generate box render array.", FatalBoxArray);
    glBindVertexArray(boxArray);
    glEnableVertexAttribArray(0);
    glGenBuffers(1, &boxBuffer);
    if (boxBuffer == 0) qnFatal("Failed to generate box vertices buffer object.", FatalBoxBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, boxBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof UnitSquare, UnitSquare, GL_STATIC_DRAW);
    // The vertex array records the buffer bound at this moment, so the pass later binds boxArray
    // and not the buffer.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    colourProgram = qnBuildProgram("Box Color Rotate", qnColourVertexSource, qnColourFragmentSource, bindVertPos);
    const GLuint c = colourProgram.program;
    colourU = {glGetUniformLocation(c, "XYWH"),         glGetUniformLocation(c, "RotPoint"),
               glGetUniformLocation(c, "WindowAspect"), glGetUniformLocation(c, "SinValue"),
               glGetUniformLocation(c, "CosValue"),     glGetUniformLocation(c, "Color")};

    textureProgram = qnBuildProgram("Box Texture Rotate", qnTextureVertexSource, qnTextureFragmentSource, bindVertPos);
    const GLuint t = textureProgram.program;
    textureU = {glGetUniformLocation(t, "XYWH"),         glGetUniformLocation(t, "RotPoint"),
                glGetUniformLocation(t, "WindowAspect"), glGetUniformLocation(t, "SinValue"),
                glGetUniformLocation(t, "CosValue"),     glGetUniformLocation(t, "Tex"),
                glGetUniformLocation(t, "Mask")};
    // glUniform1i acts on the current program, so this one must be in use first. Unit 0 matches
    // the GL_TEXTURE0 that drawBox selects.
    glUseProgram(t);
    glUniform1i(textureU.tex, 0);
}

void qnDestroyShaderPrograms() {
    glDeleteVertexArrays(1, &boxArray);
    glDeleteBuffers(1, &boxBuffer);
    for (ShaderProgram* p : {&colourProgram, &textureProgram}) {
        glDeleteProgram(p->program);
        glDeleteShader(p->vertexShader);
        glDeleteShader(p->fragmentShader);
    }
}

// Moves each item forward by neighbour swaps until the one before it may stay. With z values 1, 3,
// 2 and qnBoxDepthOrder the list becomes 3, 1, 2 and then 3, 2, 1. A list already in order costs
// one comparison per added item.
void qnSortByDepth(List* list, bool (*mayStayInFront)(void* a, void* b)) {
    for (uint64_t i = 1; i < list->count; i++) {
        for (uint64_t j = i; j > 0 && !mayStayInFront(list->items[j - 1], list->items[j]); j--) {
            void* moved = list->items[j];
            list->items[j] = list->items[j - 1];
            list->items[j - 1] = moved;
            if (list->indexOffset >= 0) {
                // Both records carry their position: rewrite the two fields.
                qnWriteIndexField(list->items[j], list->indexOffset, static_cast<int64_t>(j));
                qnWriteIndexField(moved, list->indexOffset, static_cast<int64_t>(j - 1));
            }
        }
    }
}

// The >= keeps boxes of equal z in their present order; a plain > would swap them at every sort.
bool qnBoxDepthOrder(void* a, void* b) { return static_cast<Box*>(a)->z >= static_cast<Box*>(b)->z; }
bool qnZHookDepthOrder(void* a, void* b) { return static_cast<ZHook*>(a)->z >= static_cast<ZHook*>(b)->z; }

Rect qnBoxRect(const Box* box) { return qnBoxRect(box, qnFrameState.window); }

Rect qnTextureRect(const Box* box, const Texture* texture) {
    return qnTextureRect(box, texture->aspect, qnFrameState.window);
}

namespace {

// What the pass has put in place, so that switches already made are skipped.
struct PassState {
    GLuint program;          // 0: none remembered
    const Texture* texture;  // null: none remembered
    bool colourRotationSet;  // the colour program's rotation is this box's
};

void useProgram(PassState& s, GLuint program) {
    if (s.program == program) return;
    glUseProgram(program);
    s.program = program;
}

// The colour program keeps its uniforms while the other program is in use, so one upload serves
// the fill, texture border and outline of a box.
void setColourRotation(PassState& s, const BoxTurn& rot) {
    if (s.colourRotationSet) return;
    glUniform2f(colourU.rotPoint, rot.pivotX, rot.pivotY);
    glUniform1f(colourU.sinValue, rot.sin);
    glUniform1f(colourU.cosValue, rot.cos);
    s.colourRotationSet = true;
}

// Draws from the bottom up: fill, texture, texture border, outline. A hovered box takes its hover
// colours even where they are transparent, but keeps its normal texture if it has no hover
// texture.
void drawBox(PassState& s, const Box* b, bool hovered) {
    const Texture* texture = hovered && b->hoverTexture ? b->hoverTexture : b->texture;
    const uint32_t fill = hovered ? b->hoverFillColour : b->fillColour;
    const uint32_t border = hovered ? b->hoverBorderColour : b->borderColour;
    const uint32_t textureBorder = hovered ? b->hoverTextureBorderColour : b->textureBorderColour;
    const uint32_t mask = hovered ? b->hoverTextureMask : b->textureMask;

    const bool textured = texture && (qnAlpha(mask) || qnAlpha(textureBorder));
    const bool filled = qnAlpha(fill) != 0, outlined = qnAlpha(border) != 0;
    if (!filled && !outlined && !textured) return;

    const BoxTurn rot = qnBoxTurn(b, qnFrameState.window);
    // The uniforms may still hold the rotation of a box drawn before.
    s.colourRotationSet = false;
    Rect boxRect{}, texRect{};
    if (filled || outlined) boxRect = qnBoxRect(b);
    if (textured) texRect = qnTextureRect(b, texture);

    if (filled) {
        useProgram(s, colourProgram.program);
        setColourRotation(s, rot);
        glUniform4f(colourU.xywh, boxRect.x, boxRect.y, boxRect.w, boxRect.h);
        setColour(colourU.color, fill);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    if (textured && qnAlpha(mask)) {
        useProgram(s, textureProgram.program);
        glUniform2f(textureU.rotPoint, rot.pivotX, rot.pivotY);
        glUniform1f(textureU.sinValue, rot.sin);
        glUniform1f(textureU.cosValue, rot.cos);
        glUniform4f(textureU.xywh, texRect.x, texRect.y, texRect.w, texRect.h);
        if (s.texture != texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture->glTexture);
            // Wrap mode belongs to the texture object and is not set where texture.cpp creates it.
            // Clamping keeps the opposite edge from bleeding in when the texture is filtered.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            s.texture = texture;
        }
        setColour(textureU.mask, mask);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    if (textured && qnAlpha(textureBorder)) {
        useProgram(s, colourProgram.program);
        setColourRotation(s, rot);
        glUniform4f(colourU.xywh, texRect.x, texRect.y, texRect.w, texRect.h);
        setColour(colourU.color, textureBorder);
        glDrawArrays(GL_LINE_LOOP, 0, 4);
    }
    if (outlined) {
        // After a fill alone, program, rotation and rectangle are still this box's.
        if (!(filled && !textured)) {
            // A drawn texture leaves the other program in use, and a texture border leaves texRect
            // in XYWH; with no fill, boxRect has not been sent at all.
            useProgram(s, colourProgram.program);
            setColourRotation(s, rot);
            glUniform4f(colourU.xywh, boxRect.x, boxRect.y, boxRect.w, boxRect.h);
        }
        setColour(colourU.color, border);
        glDrawArrays(GL_LINE_LOOP, 0, 4);
    }
}

}  // namespace

void qnRenderPass(Box* hovered) {
    // Run the PreRender hooks.
    for (uint64_t i = 0; i < qnPreRenderHooks.count; i++)
        reinterpret_cast<PreRenderHook>(qnPreRenderHooks.items[i])(hovered);
    // Present what the previous pass drew.
    glFinish();
    SDL_GL_SwapWindow(qnEngine.window);
    // Clear, and let the program draw beneath the boxes.
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    if (qnEngine.postClearCallback) qnEngine.postClearCallback();
    // Repeated because the callback may have turned the test on; the boxes share one depth and
    // rely on drawing order.
    glDisable(GL_DEPTH_TEST);
    // Hand both programs this frame's window shape.
    glUseProgram(colourProgram.program);
    // WindowAspect is stored per program, so each program must be current while its copy is set.
    glUniform1f(colourU.windowAspect, qnFrameState.window.aspectF);
    glUseProgram(textureProgram.program);
    glUniform1f(textureU.windowAspect, qnFrameState.window.aspectF);
    glBindVertexArray(boxArray);
    // Put the Z-hooks in drawing order, back to front like the boxes.
    qnSortByDepth(&qnZHooks, qnZHookDepthOrder);
    uint64_t nextHook = 0;
    PassState s{0, nullptr, false};
    // Draw the boxes back to front, each after the Z-hooks that lie behind it.
    for (uint64_t i = 0; i < qnBoxes.count; i++) {
        Box* b = qnListAt<Box>(&qnBoxes, i);
        bool hookCalled = false;
        // A hook runs before the first box with a smaller z; at equal z it comes after the box and
        // so on top. With boxes at 5 and 2 and hooks at 5 and 3, the order is box 5, hook 5, hook
        // 3, box 2.
        while (nextHook < qnZHooks.count && b->z < qnListAt<ZHook>(&qnZHooks, nextHook)->z) {
            ZHook* hook = qnListAt<ZHook>(&qnZHooks, nextHook++);
            hook->fn(hook->arg);
            hookCalled = true;
        }
        // A hook may bind its own array, program or texture, so the array is bound again and the
        // remembered state cleared to force fresh switches.
        if (hookCalled) {
            glBindVertexArray(boxArray);
            s.program = 0;
            s.texture = nullptr;
        }
        if (!b->visible) continue;
        drawBox(s, b, b == hovered);
    }
    // Run the Z-hooks in front of every box.
    while (nextHook < qnZHooks.count) {
        ZHook* hook = qnListAt<ZHook>(&qnZHooks, nextHook++);
        hook->fn(hook->arg);
        glBindVertexArray(boxArray);
    }
    // Hand the drawing to the GPU; the next pass presents it.
    glFlush();
}
