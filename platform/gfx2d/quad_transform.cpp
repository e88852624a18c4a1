// The image-to-screen map's trigonometry: exact quarter turns and one octant of sin/cos, and the
// table of whole degrees taken from it.
#include "platform/gfx2d/quad_transform.h"

#include <cmath>

namespace {

constexpr double PI_RADIANS = 3.14159265358979323846;

}  // namespace

CosSin CosSinDegreesComputed(double degrees) {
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
        c = std::cos(rest * (PI_RADIANS / 180.0));
        s = std::sin(rest * (PI_RADIANS / 180.0));
    } else {
        double mirror = (90.0 - rest) * (PI_RADIANS / 180.0);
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

WholeDegreeTable ComputeWholeDegreeTable() {
    WholeDegreeTable values{};
    for (std::size_t degrees = 0; degrees < values.size(); ++degrees)
        values[degrees] = CosSinDegreesComputed(static_cast<double>(degrees));
    return values;
}
