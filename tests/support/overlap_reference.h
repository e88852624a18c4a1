// The overlap rule of platform/gfx2d/image_overlap.h applied the slow, obvious way: every pixel of the two
// quads' common bounding box is tested on its own against both snapped quads' edges and mapped back
// through the inverse transform. The yardstick the fast test is checked and timed against.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "platform/gfx2d/image_overlap.h"

bool ImagesOverlapBruteForce(const OverlapMask& first, const Placement& firstAt, const OverlapMask& second,
                             const Placement& secondAt);

// Whether the centre of screen pixel (i, j) lies inside the snapped quad of a width x height image
// placed at `at` (the top-left rule decides centres on an edge). False for a placement that covers
// nothing.
bool ReferencePixelCovered(int width, int height, const Placement& at, std::int64_t i, std::int64_t j);

// The float corner extent of a width x height image placed at `at`, {left, top, right, bottom}: where
// both tests' bounding boxes start from.
std::array<double, 4> PlacedExtent(const Placement& at, int width, int height);

// A mask from rows of '#' (opaque) and '.' (transparent), all of one length: hand-made test images.
OverlapMask MaskFromRows(std::initializer_list<const char*> rows);
