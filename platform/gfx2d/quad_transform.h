// Where an image lands on the screen: the one image-to-screen map that drawing, text and the overlap
// test share, and the screen quad it gives the driver. Inline, because it runs once per sprite.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx2d/render_driver.h"

struct CosSin {
    double c, s;
};

// Cosine and sine of any angle in degrees, worked out from one octant: exact at multiples of 90
// degrees, and quarter turns and mirror images give exactly the same magnitudes (cos 45 == sin 45).
CosSin CosSinDegreesComputed(double degrees);

// CosSinDegreesComputed of 0, 1, ..., 359 degrees.
using WholeDegreeTable = std::array<CosSin, 360>;
WholeDegreeTable ComputeWholeDegreeTable();

// Filled once, on first use, at run time by this build's own libm (a table the compiler folded
// could differ from what the computation gives at run time).
inline const WholeDegreeTable& WholeDegreeCosSin() {
    static const WholeDegreeTable table = ComputeWholeDegreeTable();
    return table;
}

// The same values as CosSinDegreesComputed, bit for bit. A whole number of degrees (every angle the
// benchmark and the overlay draw) is looked up: the computation depends only on the angle modulo
// 360, which fmod gives exactly for whole numbers, so the table's entry is the computed value.
inline CosSin CosSinDegrees(double degrees) {
    if (degrees >= -2147483648.0 && degrees < 2147483648.0) {
        const auto whole = static_cast<std::int32_t>(degrees);
        if (static_cast<double>(whole) == degrees) {
            const std::int32_t turn = whole % 360;
            return WholeDegreeCosSin()[static_cast<std::size_t>(turn < 0 ? turn + 360 : turn)];
        }
    }
    return CosSinDegreesComputed(degrees);
}

// Image point (px, py) lands at (originX + xAxisX*px + yAxisX*py, originY + xAxisY*px + yAxisY*py):
// the top-left corner is the pivot, positive angles turn clockwise on a y-down screen.
struct ImageToScreen {
    double originX, originY;
    double cosA, sinA;
    double scaleX, scaleY;
    double xAxisX, xAxisY;  // ( c*scaleX, sn*scaleX)
    double yAxisX, yAxisY;  // (-sn*scaleY, c*scaleY)
};

inline ImageToScreen MakeImageToScreen(float x, float y, CosSin rotation, float scaleX, float scaleY) {
    ImageToScreen t{};
    t.originX = x;
    t.originY = y;
    t.cosA = rotation.c;
    t.sinA = rotation.s;
    t.scaleX = scaleX;
    t.scaleY = scaleY;
    t.xAxisX = rotation.c * scaleX;
    t.xAxisY = rotation.s * scaleX;
    t.yAxisX = -rotation.s * scaleY;
    t.yAxisY = rotation.c * scaleY;
    return t;
}

inline ImageToScreen MakeImageToScreen(float x, float y, float rotationDegrees, float scaleX, float scaleY) {
    return MakeImageToScreen(x, y, CosSinDegrees(rotationDegrees), scaleX, scaleY);
}

// Texture coordinates of the (sub-)rectangle a quad shows.
struct TexRect {
    float u0, v0, u1, v1;
};

inline constexpr TexRect WHOLE_TEXTURE{0.0f, 0.0f, 1.0f, 1.0f};

// Screen position of an image point, rounded once to float (what the driver receives).
inline void TransformPoint(const ImageToScreen& t, double px, double py, float& screenX, float& screenY) {
    screenX = static_cast<float>(t.originX + (t.xAxisX * px + t.yAxisX * py));
    screenY = static_cast<float>(t.originY + (t.xAxisY * px + t.yAxisY * py));
}

// The quad of the image-space rectangle [left, right] x [top, bottom], corners in the order of
// ScreenQuad (top-left, top-right, bottom-right, bottom-left before rotation).
inline ScreenQuad TransformRect(const ImageToScreen& t, double left, double top, double right, double bottom,
                                const TexRect& tex) {
    ScreenQuad q;
    TransformPoint(t, left, top, q.corner[0].x, q.corner[0].y);
    TransformPoint(t, right, top, q.corner[1].x, q.corner[1].y);
    TransformPoint(t, right, bottom, q.corner[2].x, q.corner[2].y);
    TransformPoint(t, left, bottom, q.corner[3].x, q.corner[3].y);
    q.corner[0].u = tex.u0, q.corner[0].v = tex.v0;
    q.corner[1].u = tex.u1, q.corner[1].v = tex.v0;
    q.corner[2].u = tex.u1, q.corner[2].v = tex.v1;
    q.corner[3].u = tex.u0, q.corner[3].v = tex.v1;
    return q;
}
