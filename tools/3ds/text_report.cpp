/*
 * Writes a ModelReport as indented plain text, in one pass from top to bottom. The file name and
 * result come first; if there is a model, its frame range follows, then a counted list for each
 * kind of item. Small helpers write the parts that recur inside a line, and each list line is
 * pieced together from several prints before its newline. The model is read and left unchanged.
 */
#include <cstdio>

#include "report.h"

// Returns string literals, so the caller has nothing to free. A kind outside the list gives
// "unknown" rather than null, which keeps the result fit for %s.
const char* TrackKindName(uint8_t kind) {
  switch (kind) {
    case TrackKindObject: return "object";
    case TrackKindCamera: return "camera";
    case TrackKindCameraTarget: return "camera target";
    case TrackKindSpotlight: return "spotlight";
    case TrackKindSpotlightTarget: return "spotlight target";
    case TrackKindOmnilight: return "omnilight";
    default: return "unknown";
  }
}

namespace {

// Nine significant digits are enough to get the same float back from the text; 0.1f shows as
// 0.100000001. The reference parameter accepts arrays of exactly three floats, checked when
// compiling.
void PrintTriple(std::FILE* out, const float (&v)[3]) { std::fprintf(out, "(%.9g, %.9g, %.9g)", v[0], v[1], v[2]); }

// ModelNoTrack is a reserved index that means there is no track, so it is shown as a word and not
// as a number.
void PrintTrackIndex(std::FILE* out, uint16_t index) {
  if (index == ModelNoTrack) {
    std::fprintf(out, "none");
  } else {
    std::fprintf(out, "%u", index);
  }
}

}  // namespace

void PrintTextReport(std::FILE* out, const ModelReport& report) {
  std::fprintf(out, "file: %s\n", report.fileName);
  std::fprintf(out, "result: %s\n", report.loaded ? "true" : "false");
  if (!report.loaded) std::fprintf(out, "error: %d %s\n", report.errorCode, ModelErrorText(report.errorCode));
  const Model* model = report.model;
  // A refused file may still come with a partial model, so the missing model ends the report here,
  // not the failed result.
  if (model == nullptr) return;

  std::fprintf(out, "frames: %u .. %u (%u)\n", model->firstFrame, model->lastFrame, model->frameCount);
  std::fprintf(out, "objects: %u\n", model->objectCount);
  for (uint16_t i = 0; i < model->objectCount; ++i) {
    const ModelObject& object = *model->objects[i];
    std::fprintf(out, "  %u \"%s\" vertices %u faces %u track %u materials", i, object.name, object.vertexCount,
                 object.faceCount, object.trackIndex);
    // Faces without a material name are skipped. Faces naming "wood", "", "wood", "steel" add
    // "wood" "steel" to the line, and an object with no named material ends at the word
    // "materials".
    ForEachUsedMaterial(object, [out](const char* name) { std::fprintf(out, " \"%s\"", name); });
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "cameras: %u\n", model->cameraCount);
  for (uint16_t i = 0; i < model->cameraCount; ++i) {
    const ModelCamera& camera = *model->cameras[i];
    std::fprintf(out, "  %u \"%s\" position ", i, camera.name);
    PrintTriple(out, camera.position);
    std::fprintf(out, " target ");
    PrintTriple(out, camera.target);
    std::fprintf(out, " lens %.9g position track ", camera.lens);
    // The two tracks are tested separately, so a camera can show a number for one and "none" for
    // the other.
    PrintTrackIndex(out, camera.positionTrack);
    std::fprintf(out, " target track ");
    PrintTrackIndex(out, camera.targetTrack);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "lights: %u\n", model->lightCount);
  for (uint16_t i = 0; i < model->lightCount; ++i) std::fprintf(out, "  %u \"%s\"\n", i, model->lights[i]->name);
  std::fprintf(out, "materials: %u\n", model->materialCount);
  for (uint16_t i = 0; i < model->materialCount; ++i) {
    const ModelMaterial& material = *model->materials[i];
    std::fprintf(out, "  %u \"%s\" texture \"%s\"\n", i, material.name, material.textureFile);
  }
  std::fprintf(out, "tracks: %u\n", model->trackCount);
  for (uint16_t i = 0; i < model->trackCount; ++i) {
    const ModelTrack& track = *model->tracks[i];
    std::fprintf(out, "  %u \"%s\" kind %s node %u parent ", i, track.name, TrackKindName(track.kind),
                 track.nodeNumber);
    // Parents have their own reserved value, ModelNoParent, so PrintTrackIndex with its test for
    // ModelNoTrack is not used here.
    if (track.parent == ModelNoParent) {
      std::fprintf(out, "none");
    } else {
      std::fprintf(out, "%u", track.parent);
    }
    std::fprintf(out, " pivot ");
    PrintTriple(out, track.pivot);
    std::fprintf(out, " keys position %u rotation %u scale %u morph %u fov %u roll %u\n", track.positionKeyCount,
                 track.rotationKeyCount, track.scaleKeyCount, track.morphKeyCount, track.fovKeyCount,
                 track.rollKeyCount);
  }
}
