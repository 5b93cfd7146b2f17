// What the X server hands back from XGetImage, as a picture of ours. Kept apart from
// XServer.h, which keeps Xlib (and its macros) out of the tests.
#pragma once

#include <X11/Xlib.h>

#include "Picture.h"

// Decodes Image with the default visual's masks and destroys it; an empty picture if null.
TPicture TakePicture(::Display* Display, XImage* Image, int Width, int Height);
