// The image-to-screen map: exact quarter turns, one octant of trigonometry, float screen corners.
#include "platform/gfx2d/quad_transform.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

CosSin CosSinDegrees(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0;  // -1e-20 + 360 rounds to 360
    // Quarter turn count and the remainder in [0, 90): the remainder's cos/sin are rotated by exact
    // sign swaps, so 90, 180 and 270 give 0 and +-1 and every quadrant mirrors the first exactly.
    int quarter = static_cast<int>(a / 90.0);
    if (quarter > 3) quarter = 3;
    double rest = a - 90.0 * quarter;
    if (rest < 0) rest = 0;
    double c;
    double s;
    if (rest == 0) {
        c = 1;
        s = 0;
    } else if (rest == 45.0) {
        c = s = std::sqrt(0.5);
    } else if (rest < 45.0) {
        c = std::cos(rest * (kPi / 180.0));
        s = std::sin(rest * (kPi / 180.0));
    } else {
        double mirror = (90.0 - rest) * (kPi / 180.0);
        c = std::sin(mirror);
        s = std::cos(mirror);
    }
    switch (quarter) {
        case 0:
            return {c, s};
        case 1:
            return {-s, c};
        case 2:
            return {-c, -s};
        default:
            return {s, -c};
    }
}

ImageToScreen MakeImageToScreen(float x, float y, float rotationDegrees, float scaleX, float scaleY) {
    CosSin cs = CosSinDegrees(rotationDegrees);
    ImageToScreen t{};
    t.originX = x;
    t.originY = y;
    t.cosA = cs.c;
    t.sinA = cs.s;
    t.scaleX = scaleX;
    t.scaleY = scaleY;
    t.xAxisX = cs.c * scaleX;
    t.xAxisY = cs.s * scaleX;
    t.yAxisX = -cs.s * scaleY;
    t.yAxisY = cs.c * scaleY;
    return t;
}

void TransformPoint(const ImageToScreen& t, double px, double py, float& screenX, float& screenY) {
    screenX = static_cast<float>(t.originX + (t.xAxisX * px + t.yAxisX * py));
    screenY = static_cast<float>(t.originY + (t.xAxisY * px + t.yAxisY * py));
}

ScreenQuad TransformRect(const ImageToScreen& t, double left, double top, double right, double bottom,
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
