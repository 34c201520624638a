// Angles: the engine takes them in degrees, the maths library in radians.
#pragma once

// Pi / 180 in double precision. The drawing works in single precision and
// uses this constant converted to float (0.017453292f).
constexpr double DegreesToRadians = 0.017453292519943295;
