#pragma once
// The program's icon for menus and software centres: the star of spikes of the
// spin2 scene with its halo, in the show's dusk palette, on a round night sky.
// One description of the shapes gives both files: a 256 x 256 PNG with
// transparency and an SVG of the same shapes.

// Writes both; a failed file step ends the program with the run-time I/O error.
void WriteIcon(const char* pngFile, const char* svgFile);

// The same icon at 64 x 64 for the show's window, as a C++ header of its RGBA bytes
// (ShowIconSize, ShowIconRgba), which the show's build embeds.
void WriteIconPixels(const char* headerFile);
