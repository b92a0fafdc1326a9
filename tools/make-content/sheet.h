#pragma once
// The contact sheet: every picture and texture of the datafile, labelled with its
// entry name, and each scene seen through every camera as a strip of frames,
// all read back from the written files with the show's own readers.
#include <string>

// Writes the content into a scratch folder, draws the sheet into pngFile and
// removes the scratch folder again.
void DrawContactSheet(const std::string& pngFile);
