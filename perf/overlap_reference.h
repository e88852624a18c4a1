// The overlap rule of platform/gfx2d/image_overlap.h applied the slow, obvious way: every pixel of the two
// quads' common bounding box is tested on its own against both snapped quads' edges and mapped back
// through the inverse transform. The yardstick the fast test is timed and checked against.
#pragma once

#include "platform/gfx2d/image_overlap.h"

bool ImagesOverlapBruteForce(const OpaqueMaskView& first, const OverlapPlacement& firstAt,
                             const OpaqueMaskView& second, const OverlapPlacement& secondAt);
