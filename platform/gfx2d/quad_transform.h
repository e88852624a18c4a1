// Where an image lands on the screen: the one image-to-screen map that drawing, text and the overlap
// test share, and the screen quad it gives the driver.
#pragma once

#include "platform/gfx2d/render_driver.h"

struct CosSin {
    double c, s;
};

// Cosine and sine of an angle in degrees. Exact at multiples of 90 degrees, and built from one octant
// so that quarter turns and mirror images give exactly the same magnitudes (cos 45 == sin 45).
CosSin CosSinDegrees(double degrees);

// Image point (px, py) lands at (originX + xAxisX*px + yAxisX*py, originY + xAxisY*px + yAxisY*py):
// the top-left corner is the pivot, positive angles turn clockwise on a y-down screen.
struct ImageToScreen {
    double originX, originY;
    double cosA, sinA;
    double scaleX, scaleY;
    double xAxisX, xAxisY;  // ( c*scaleX, sn*scaleX)
    double yAxisX, yAxisY;  // (-sn*scaleY, c*scaleY)
};

ImageToScreen MakeImageToScreen(float x, float y, float rotationDegrees, float scaleX, float scaleY);

// Texture coordinates of the (sub-)rectangle a quad shows.
struct TexRect {
    float u0, v0, u1, v1;
};

inline constexpr TexRect kWholeTexture{0.0f, 0.0f, 1.0f, 1.0f};

// Screen position of an image point, rounded once to float (what the driver receives).
void TransformPoint(const ImageToScreen& t, double px, double py, float& screenX, float& screenY);

// The quad of the image-space rectangle [left, right] x [top, bottom], corners in the order of
// ScreenQuad (top-left, top-right, bottom-right, bottom-left before rotation).
ScreenQuad TransformRect(const ImageToScreen& t, double left, double top, double right, double bottom,
                         const TexRect& tex);
