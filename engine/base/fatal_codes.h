// Every exit code with which the program ends on a failure it cannot
// survive, in one table. The values are part of the program's outside
// face (scripts and bug reports read them): never renumber one. Start-up
// failures are negative; GPU-side failures are positive.
#pragma once

enum FatalCode : int {
    // qnInit, in the order of its steps.
    FatalSdlInit = -1,          // "Could not initialize SDL."
    FatalWindow = -2,           // "Could not create window."
    FatalContext = -3,          // "Could not create rendering context."
    FatalOpenGlLoad = -420,     // "Could not load OpenGL."
    FatalOpenGlVersion = -686,  // "Insufficient OpenGL support."
    FatalTtfInit = -4,          // "Could not initialize SDL_ttf."
    // The game, before the engine starts: no display to show a window on
    // (a line on standard error, no box).
    FatalNoDisplay = -5,
    // The game's lobby: "Could not initialize ENet." (its own box).
    FatalEnetInit = -1,
    // The render pass and its shader programs.
    FatalBoxArray = 220,       // "Failed to generate box render array."
    FatalBoxBuffer = 240,      // "Failed to generate box vertices buffer object."
    FatalProgramObject = 250,  // "Couldn't generate shader program object."
    FatalShaderObject = 270,   // "Couldn't generate UI color program fragment shader."
    FatalCompileNoLog = 280,   // "Couldn't compile shader, couldn't generate log."
    FatalCompile = 285,        // "Couldn't compile shader, generated log file."
    FatalLinkNoLog = 290,      // "Couldn't link shaders, couldn't generate log."
    FatalLink = 295,           // "Couldn't link shaders, generated log file."
    // Textures: a texture name refused, or a surface not converted, by what
    // the texture was made from.
    FatalImageTextureName = 50,   // "Could not generate texture object."
    FatalTextTextureName = 51,    // "Could not generate texture object."
    FatalPixelsTextureName = 52,  // "Could not generate texture object."
    FatalImageConvert = 55,       // "Failed to convert surface."
    FatalTextConvert = 56,        // "Failed to convert surface."
    FatalTextRender = 962586,     // "Failed to generate surface!"
    // Memory exhausted (qnOutOfMemory): 0xDEADBEEF, as a signed exit code.
    FatalOutOfMemory = static_cast<int>(0xDEADBEEFu),
};
