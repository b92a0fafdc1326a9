/*
 * Plays an endless loop of tunnel frames, each built from the music's current position. The
 * position becomes a beat count, which sets both the eye's depth and the roll angle.
 * CastTunnelGrid works from these, and RenderWarpGrid then draws the texture before the frame is
 * presented. MainMusic and MainWindow must be set before the call.
 */
#include "app/stand_in_show.h"

#include "base/frame_buffer.h"
#include "app/program_handles.h"
#include "app/pump_messages.h"
#include "app/show_end.h"
#include "display/display.h"
#include "display/window_messages.h"
#include "formats/picture.h"
#include "fx/ray_casters.h"
#include "fx/warp_grid.h"
#include "music/music.h"
#include "music/sound_library.h"
#include "raster/math3d.h"

namespace {

// A 256 x 256 texture made once: interlocking rings of blue and amber.
Picture MakeStandInTexture() {
  // The checker is made of 32-pixel squares.
  Picture texture = MakePicture(256, 256);
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) {
      const uint32_t checker = ((x >> 5) ^ (y >> 5)) & 1;
      const uint32_t glow = (x ^ y) & 0x3F;
      const uint32_t blue = checker ? 0x80 + glow * 2 : 0x20 + glow;
      const uint32_t red = checker ? 0x20 + glow : 0xA0 + glow;
      // Every channel stays within 8 bits, so the shifts below cannot spill into a neighbour: with
      // checker set and glow 63, blue is 254, red 95 and green 116.
      const uint32_t green = (blue + red) / 3;
      texture.pixels[y * 256 + x] = (red << 16) | (green << 8) | blue;
    }
  }
  return texture;
}

}  // namespace

void PlayStandInShow() {
  static Picture texture = MakeStandInTexture();
  MusicPlay(MainMusic);
  for (;;) {
    PumpMessages();
    const uint32_t order = MusicPosition(MainMusic) & 0xFFFF;
    const uint32_t row = MusicPosition(MainMusic) >> 16;
    if (SoundMusicProgress(MainMusic).ended) FinishShow();
    FillFrame(0);
    // One turn of the tunnel every four patterns; the eye travels down it with the rows.
    const float beat = static_cast<float>(order * 64 + row);
    // An order counts as 64 rows, so order 2, row 16 is beat 144: 0.5625 of a turn, with the eye
    // at depth 1152.
    const Vector3 angles = MakeVector(0.0f, 0.0f, beat * (6.2831853f / 256.0f));
    const Vector3 eye = MakeVector(0.0f, 0.0f, beat * 8.0f);
    CastTunnelGrid(eye, MatRotateXYZ(MatIdentity(), angles));
    RenderWarpGrid(texture);
    PresentFrame(FrameBuffer, MainWindow);
    if (QuitRequested) EndShowAtOnce();
  }
}
