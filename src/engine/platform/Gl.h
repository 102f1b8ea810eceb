#pragma once
// The GL entry points the renderer is written against. On the desktop libepoxy loads the GL 3.3 core
// functions from the driver; in the browser Emscripten's GLES 3.0 headers map them onto WebGL 2. The
// renderer calls only what both have.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
