#pragma once
// Writes a Model as a 3DS file for our content tools and tests. Coordinates
// go out in the file's own axis order (y and z exchanged back), so that
// reading the file with LoadModel gives the model's values again.
//
// Written: the main, editor and mesh version chunks; every material (name,
// ambient colour, texture map with its percentage and file name); every mesh
// object (vertices, mapping coordinates, local matrix, visibility, faces with
// their flags and one faces mapping list per material name); every light (by
// name, at the origin) and camera; the keyframer with its frame range and
// every node track (number, name, parent, pivot and its key tracks).
// Objects, lights and cameras are written in that order, each in list order.
#include <cstdint>
#include <vector>

#include "formats/model.h"

std::vector<uint8_t> EncodeModel(const Model& model);

// Encodes the model into fileName; a failing file step ends the program with
// the run-time I/O error.
void WriteModelFile(const Model& model, const char* fileName);
