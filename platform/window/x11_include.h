// Xlib and XKB, with X's global `Window` typedef renamed to X11WindowId so that it does not
// collide with the platform's Window class (platform/window/window.h). The X functions are C functions,
// so the rename changes no symbol, only the spelling of the type in our code.
#pragma once

#define Window X11WindowId
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#undef Window
