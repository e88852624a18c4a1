// GLX on top of Xlib, with X's `Window` typedef spelled X11WindowId as in platform/window/x11_include.h.
#pragma once

#include "platform/window/x11_include.h"

#define Window X11WindowId
#include <GL/glx.h>
#undef Window
