// One DrawQuad call as the one-call references keep it until their frame's batch is drawn.
#pragma once

#include "platform/gfx2d/render_driver.h"

struct RecordedQuad {
    ScreenQuad quad;
    Rgb8 colour;
    int texture;
    int blend;
};
