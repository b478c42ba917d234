// Screenshots: the picture on the screen, written to a new "screenNN.tga" in
// the working directory.
#pragma once

namespace qvr {

// Writes the screen (g_primaryBits, g_primaryPitch) as an uncompressed
// 800 x 600 16-bit TGA, RGB555 as TGA keeps it: top row first on an RGB555
// display, bottom row first on an RGB565 one. The name is the lowest
// "screen%02d.tga" that does not exist yet; an existing file is never
// touched. False when there is no screen, no memory, no file can be made or
// a write fails; a failed write leaves no file behind.
bool SaveScreenshot();

}  // namespace qvr
