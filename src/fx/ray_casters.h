#pragma once
// The tunnel and the plane: one ray per warp-grid point from the eye through
// a rotated viewing direction, hit against a cylinder or a horizontal plane.
#include <cstdint>

#include "fx/pixel_forms.h"
#include "raster/math3d.h"

// Ray direction of grid point (i, j): TransformPoint(eyeMatrix, (i - 39, j - 24, 100)).
// eyeMatrix is MatRotateXYZ of MatIdentity and the eye angles (no translation).

// Hits the cylinder x^2 + y^2 = 200^2 around the z axis: u from the depth, v
// from the angle round the axis, shade from the distance. Where the ray misses,
// u = v = 128 and the shade is left as it was.
void CastTunnelGrid(Vector3 eye, const Matrix4& eyeMatrix);
// The same in a chosen form: a point at a time, or four at once (AVX2; the SSE2 form
// is the one-at-a-time one).
void CastTunnelGridAs(PixelForm form, Vector3 eye, const Matrix4& eyeMatrix);

// Hits the plane y = 10: u and v from x and z, shade from the distance.
// Rays pointing away from the plane hit it behind the eye (a mirrored sky).
void CastPlaneGrid(Vector3 eye, const Matrix4& eyeMatrix);
// The same in a chosen form, as for the tunnel.
void CastPlaneGridAs(PixelForm form, Vector3 eye, const Matrix4& eyeMatrix);

// The tunnel's v for a ray hitting at (x, y) with quotient y / x: |arctan(quotient)|
// x 512 / pi rounded half to even, 256 stored as 0, NaN as 0; the same byte as that
// expression in doubles for every quotient, without the arc tangent.
uint8_t DirectionByte(double quotient);
