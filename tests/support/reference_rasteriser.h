// A CPU model of how a driver must draw a textured quad, written for the tests from the drawing
// rules alone (not from any driver): coverage by pixel centres with the top-left fill rule, nearest
// texels by inverse mapping, colour modulation and each blend mode with 8-bit rounding.
#pragma once

#include "platform/gfx2d/render_driver.h"
#include "platform/image/rgba_image.h"

// An opaque black width x height image, what a cleared back buffer holds.
RgbaImage ReferenceBlackImage(int width, int height);

// Draws the quad into target as one draw. The quad is split along its corner 0 - corner 2 diagonal
// into two triangles, the way GL_QUADS is drawn; for the parallelograms the 2D layer produces the
// split changes nothing. Only red, green and blue of target are written (its alpha stays as it is):
// a window shows colour only, and back buffers differ in whether they keep alpha at all.
void ReferenceDrawQuad(RgbaImage& target, const RgbaImage& texture, const ScreenQuad& quad, Rgb8 colour,
                       int blend);

// round(a * b / 255) for 0..255 inputs: what an 8-bit pipeline computes for a product of two
// normalised values.
int ReferenceMultiply255(int a, int b);
