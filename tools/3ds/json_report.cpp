/*
 * Writes a model report as one JSON object on a single line. PrintJsonReport puts the file name
 * and load result first, then hands the model to one function per section; these share small
 * printers for strings, numbers, triples and indices. The text goes straight to the stream with no
 * tree in between, so the functions must keep brackets and commas balanced among themselves.
 */
#include <cmath>
#include <cstdio>

#include "report.h"

namespace {

// Names are bytes of the file: control characters and bytes above 127 are
// escaped, so the output stays valid JSON whatever the file holds.
void PrintString(std::FILE* out, const char* text) {
  std::fputc('"', out);
  // Read as unsigned, bytes above 127 stay positive, so the range tests and %04x see 0 to 255.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    if (*c == '"' || *c == '\\') {
      std::fprintf(out, "\\%c", *c);
    } else if (*c < 0x20 || *c >= 0x7F) {
      std::fprintf(out, "\\u%04x", *c);
    } else {
      std::fputc(*c, out);
    }
  }
  std::fputc('"', out);
}

void PrintNumber(std::FILE* out, float value) {
  if (std::isfinite(value)) {
    // Nine significant digits are enough to get the same float back when the text is read: 0.1f
    // prints as 0.100000001. JSON has no form for infinity or NaN, hence the null below.
    std::fprintf(out, "%.9g", value);
  } else {
    std::fprintf(out, "null");
  }
}

void PrintTriple(std::FILE* out, const float (&v)[3]) {
  std::fputc('[', out);
  for (int i = 0; i < 3; ++i) {
    if (i > 0) std::fputc(',', out);
    PrintNumber(out, v[i]);
  }
  std::fputc(']', out);
}

// A track index or parent number, null for none.
void PrintIndex(std::FILE* out, uint16_t index) {
  if (index == 0xFFFF) {
    std::fprintf(out, "null");
  } else {
    std::fprintf(out, "%u", index);
  }
}

void PrintObjects(std::FILE* out, const Model& model) {
  std::fprintf(out, "\"objects\":[");
  for (uint16_t i = 0; i < model.objectCount; ++i) {
    const ModelObject& object = *model.objects[i];
    // The comma goes before an element, except the first, so an empty list prints as [] and no
    // comma trails. The other lists do the same.
    std::fprintf(out, "%s{\"name\":", i > 0 ? "," : "");
    PrintString(out, object.name);
    std::fprintf(out, ",\"vertices\":%u,\"faces\":%u,\"track\":%u,\"materials\":[", object.vertexCount,
                 object.faceCount, object.trackIndex);
    // The callback receives a name but no position, so this flag, captured by reference, remembers
    // whether a comma is due. It starts afresh for each object.
    bool first = true;
    ForEachUsedMaterial(object, [out, &first](const char* name) {
      if (!first) std::fputc(',', out);
      first = false;
      PrintString(out, name);
    });
    std::fprintf(out, "]}");
  }
  std::fprintf(out, "]");
}

void PrintCameras(std::FILE* out, const Model& model) {
  std::fprintf(out, "\"cameras\":[");
  for (uint16_t i = 0; i < model.cameraCount; ++i) {
    const ModelCamera& camera = *model.cameras[i];
    std::fprintf(out, "%s{\"name\":", i > 0 ? "," : "");
    PrintString(out, camera.name);
    std::fprintf(out, ",\"position\":");
    PrintTriple(out, camera.position);
    std::fprintf(out, ",\"target\":");
    PrintTriple(out, camera.target);
    std::fprintf(out, ",\"lens\":");
    PrintNumber(out, camera.lens);
    std::fprintf(out, ",\"positionTrack\":");
    PrintIndex(out, camera.positionTrack);
    std::fprintf(out, ",\"targetTrack\":");
    PrintIndex(out, camera.targetTrack);
    std::fprintf(out, "}");
  }
  std::fprintf(out, "]");
}

void PrintLightsAndMaterials(std::FILE* out, const Model& model) {
  std::fprintf(out, "\"lights\":[");
  for (uint16_t i = 0; i < model.lightCount; ++i) {
    std::fprintf(out, "%s{\"name\":", i > 0 ? "," : "");
    PrintString(out, model.lights[i]->name);
    std::fprintf(out, "}");
  }
  // Closes the lights and opens the materials in one string; the caller adds no comma between
  // these two sections.
  std::fprintf(out, "],\"materials\":[");
  for (uint16_t i = 0; i < model.materialCount; ++i) {
    const ModelMaterial& material = *model.materials[i];
    std::fprintf(out, "%s{\"name\":", i > 0 ? "," : "");
    PrintString(out, material.name);
    std::fprintf(out, ",\"texture\":");
    PrintString(out, material.textureFile);
    std::fprintf(out, "}");
  }
  std::fprintf(out, "]");
}

void PrintTracks(std::FILE* out, const Model& model) {
  std::fprintf(out, "\"tracks\":[");
  for (uint16_t i = 0; i < model.trackCount; ++i) {
    const ModelTrack& track = *model.tracks[i];
    std::fprintf(out, "%s{\"name\":", i > 0 ? "," : "");
    PrintString(out, track.name);
    // The kind goes out through a plain %s, not PrintString, so TrackKindName must return text
    // that needs no JSON escaping.
    std::fprintf(out, ",\"kind\":\"%s\",\"node\":%u,\"parent\":", TrackKindName(track.kind), track.nodeNumber);
    PrintIndex(out, track.parent);
    std::fprintf(out, ",\"pivot\":");
    PrintTriple(out, track.pivot);
    // The two closing braces end the keys object and the track itself.
    std::fprintf(out,
                 ",\"keys\":{\"position\":%u,\"rotation\":%u,\"scale\":%u,\"morph\":%u,\"fov\":%u,\"roll\":%u}}",
                 track.positionKeyCount, track.rotationKeyCount, track.scaleKeyCount, track.morphKeyCount,
                 track.fovKeyCount, track.rollKeyCount);
  }
  std::fprintf(out, "]");
}

}  // namespace

void PrintJsonReport(std::FILE* out, const ModelReport& report) {
  std::fprintf(out, "{\"file\":");
  PrintString(out, report.fileName);
  std::fprintf(out, ",\"result\":%s,\"error\":", report.loaded ? "true" : "false");
  if (report.loaded) {
    std::fprintf(out, "null");
  } else {
    std::fprintf(out, "{\"code\":%d,\"text\":", report.errorCode);
    PrintString(out, ModelErrorText(report.errorCode));
    std::fprintf(out, "}");
  }
  const Model* model = report.model;
  // This depends on the pointer, not on loaded: a failed load that still carries a model prints
  // its sections after the error, and without a model the keys from frames onward are absent.
  if (model != nullptr) {
    // The comma at the end belongs to the objects section that follows; the later sections get
    // theirs from the fputc calls between them, so a new section needs its own.
    std::fprintf(out, ",\"frames\":{\"first\":%u,\"last\":%u,\"count\":%u},", model->firstFrame, model->lastFrame,
                 model->frameCount);
    PrintObjects(out, *model);
    std::fputc(',', out);
    PrintCameras(out, *model);
    std::fputc(',', out);
    PrintLightsAndMaterials(out, *model);
    std::fputc(',', out);
    PrintTracks(out, *model);
  }
  std::fprintf(out, "}\n");
}
