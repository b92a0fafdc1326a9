#pragma once
// Inside the music layer only: the module and the renderer that every sound output
// pulls from. The renderer works in pieces that never cross a mark boundary and
// records the module's order and row after each piece, so the position heard at
// any device frame can be looked up later without asking the audio thread.
#include <cstddef>
#include <cstdint>

constexpr uint32_t OutputRate = 44100;
// Frames between two position marks: 32 frames are 0.73 ms of audio.
constexpr uint32_t MarkFrames = 32;

// Loads the whole module with the pinned settings (play once, no dither, fixed
// interpolation and stereo separation); false when it is no module libopenmpt reads.
bool LoadRendererModule(const void* data, size_t size);
void FreeRendererModule();
bool RendererHasModule();
// Every channel muted or heard again. Muted, the module plays on (order, row and
// every channel's state move as heard) but mixes next to nothing: far quicker than
// sound, for a run that skips ahead. Only while the stepped output renders, on
// the thread that steps it.
bool MuteRendererModule(bool muted);
// The bytes the loaded module was made from (none when no module is loaded), so that
// questions about the song can be answered on a copy without touching the one playing.
const void* RendererModuleBytes();
size_t RendererModuleSize();

// Device frame 0 starts again, with no marks and no music playing.
void ResetRenderer();
// The music starts at the next mark boundary; stops at the next one.
void RequestMusicPlay();
void RequestMusicStop();

// Called by the sound output that pulls: writes frames stereo 16-bit frames to out.
void RenderDeviceFrames(int16_t* out, uint32_t frames);
uint64_t RenderedDeviceFrames();

// What is heard at a device frame: the order, the row, and how far into the row
// (0 to 255), so that a position scaler can count parts of a row.
struct HeardPosition {
  uint32_t order;
  uint32_t row;
  uint32_t fine;
};
HeardPosition PositionAtDeviceFrame(uint64_t frame);

// Device frames at which the music started and ended; NotYet until then.
constexpr uint64_t NotYet = ~uint64_t{0};
uint64_t MusicStartFrame();
// The device frame at which the order was last entered (within a mark's frames); NotYet
// until it is.
uint64_t OrderStartFrame(uint32_t order);
uint64_t MusicEndFrame();
