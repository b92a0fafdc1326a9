#pragma once
// The contact sheet: one labelled frame of the intro and of each of the nineteen
// scenes on one PNG, each at the picture's 4:3 shape, so that a person sees at a
// glance what a capture holds.
#include <string>

#include "app/show_frames.h"

// Offers every presented frame; the sheet keeps the one it shows for each part.
void OfferSheetFrame(const ShowFrame& frame);
// Writes the sheet; parts the run never reached stay empty tiles. A failing file
// step ends the program with the run-time I/O error.
void WriteContactSheet(const std::string& path);
