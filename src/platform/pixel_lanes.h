// Whether the pixel loops run in SSE2 lanes: wherever the compiler targets
// SSE2 (every x86-64 build), unless QVR_PLAIN_PIXELS is defined at build
// time to keep the plain C++ loops only. Both paths give the same pixels;
// the tests compare them with the same references.
#pragma once

#if defined(__SSE2__) && !defined(QVR_PLAIN_PIXELS)
#define QVR_PIXELS_SSE2 1
#include <emmintrin.h>
#endif
