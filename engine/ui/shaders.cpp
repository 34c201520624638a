// The four shader texts of the box programs. The vertex shaders map the
// unit square into XYWH, rotate about RotPoint in a space where y is
// divided by the window's aspect (so the turn is true to pixels), and flip y
// so window-relative y grows downward.
#include "engine/ui/render.h"

const char* const qnColourVertexSource =
    "\n#version 130\nuniform vec4 XYWH;\nin vec2 VertPos;\nin vec2 VertTexCoords;\nuniform vec2 RotPoint;\n"
    "uniform float SinValue,CosValue;\nuniform float WindowAspect;\nvoid main ()\n{\n\t// Generate point.\n"
    "\tvec2 point = XYWH.xy + (VertPos * XYWH.zw);\n\t// Rotate.\n\tpoint -= RotPoint;\n"
    "\tpoint.y /= WindowAspect;\n"
    "\tpoint = vec2(point.x * CosValue - point.y * SinValue,point.y * CosValue + point.x * SinValue);\n"
    "\tpoint.y *= WindowAspect;\n\tpoint += RotPoint;\n\t// Convert to window coordinates.\n"
    "    gl_Position = vec4((point * 2) - 1,0,1);\n    gl_Position.y = -gl_Position.y;\n}\n";

const char* const qnColourFragmentSource =
    "\n#version 130\nuniform vec4 Color;\nvoid main ()\n{\n    gl_FragColor = Color;\n}\n";

const char* const qnTextureVertexSource =
    "\n#version 130\nuniform vec4 XYWH;\nin vec2 VertPos;\nout vec2 TexCoords;\nuniform vec2 RotPoint;\n"
    "uniform float SinValue,CosValue;\nuniform float WindowAspect;\nvoid main ()\n{\n\t// Generate point.\n"
    "\tvec2 point = XYWH.xy + (VertPos * XYWH.zw);\n\t// Rotate.\n\tpoint -= RotPoint;\n"
    "\tpoint.y /= WindowAspect;\n"
    "\tpoint = vec2(point.x * CosValue - point.y * SinValue,point.y * CosValue + point.x * SinValue);\n"
    "\tpoint.y *= WindowAspect;\n\tpoint += RotPoint;\n\t// Convert to window coordinates.\n"
    "    gl_Position = vec4((point * 2) - 1,0,1);\n    gl_Position.y = -gl_Position.y;\n\n"
    "    TexCoords = VertPos;\n}\n";

const char* const qnTextureFragmentSource =
    "\n#version 130\nuniform sampler2D Tex;\nuniform vec4 Mask;\nin vec2 TexCoords;\nvoid main ()\n{\n"
    "    gl_FragColor = texture2D(Tex,TexCoords) * Mask;\n}\n";
