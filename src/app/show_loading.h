#pragma once
// Loading behind the progress line: every picture and scene from the open archive,
// then the lookup tables; at the end the archive is closed, "temp.dat" deleted and
// the screen black. Each asset goes through a temporary file that is deleted at once.
#include <cstdint>

#include "archive/archive_reader.h"
#include "formats/picture.h"

// Extracts entry into "temp.tga", reads it and deletes "temp.tga".
Picture LoadPicture(const char* entryName);
// Column 160 from row 0 down to row 2 x percent turns white; the frame is presented.
void DrawProgress(uint32_t percent);
// Copies an archive entry into fileName; when that fails, one line on standard error
// names the entry and the reason (the program goes on as the archive reader leaves it).
void ExtractAsset(const char* entryName, const char* fileName);

void LoadShowAssets(Archive* archive);
