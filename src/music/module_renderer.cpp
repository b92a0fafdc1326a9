#include "music/module_renderer.h"

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {
// Marks reach about 5.9 s back, far more than any output buffer holds.
constexpr uint32_t MarkCount = 8192;
std::atomic<uint64_t> Marks[MarkCount];

// Written by the show's thread while no output plays the music.
openmpt_module_ext* ModuleExt = nullptr;
openmpt_module* Module = nullptr;
// The module as the thread that renders may take it: published once it is whole, so
// that an output started before the module was loaded never sees half of it.
std::atomic<openmpt_module*> Playable{nullptr};
openmpt_module_ext_interface_interactive Interactive{};
std::vector<uint8_t> ModuleBytes;
std::atomic<bool> PlayRequested{false};
std::atomic<bool> StopRequested{false};
std::atomic<uint64_t> DeviceFrame{0};
std::atomic<uint64_t> StartFrame{NotYet};
std::atomic<uint64_t> EndFrame{NotYet};
// Where each order was last entered, as device frames plus one (0: not yet; orders past
// 255 share slots).
constexpr uint32_t OrderSlots = 256;
std::atomic<uint64_t> OrderStarts[OrderSlots];

// Owned by the thread that renders.
bool Playing = false;
openmpt_module* PlayingModule = nullptr;
uint32_t CurrentOrder = 0, CurrentRow = 0, CurrentFine = 0;
uint64_t RowStartFrame = 0;

// A mark holds the low 24 bits of its chunk number (plus one, so that 0 is empty),
// the fraction of the row heard in 256ths, the row and the order.
constexpr uint64_t ChunkTagMask = 0xFFFFFF;
uint64_t ChunkTag(uint64_t chunk) { return (chunk + 1) & ChunkTagMask; }
uint64_t MarkValue(uint64_t chunk, uint32_t order, uint32_t row, uint32_t fine) {
  return (ChunkTag(chunk) << 40) | (uint64_t{fine & 0xFFu} << 32) | ((row & 0xFFFFu) << 16) | (order & 0xFFFFu);
}

// How far into its row the music is at frame end, in 256ths: a tick lasts 2.5 / tempo
// seconds and a row speed ticks.
uint32_t FractionOfRow(uint64_t end, int32_t speed, int32_t tempo) {
  if (speed <= 0 || tempo <= 0 || end <= RowStartFrame) return 0;
  const uint64_t rowFrames2 = uint64_t{OutputRate} * 5 * static_cast<uint64_t>(speed);  // twice the frames x tempo
  const uint64_t fine = (end - RowStartFrame) * 256 * 2 * static_cast<uint64_t>(tempo) / rowFrames2;
  return fine > 255 ? 255 : static_cast<uint32_t>(fine);
}
}  // namespace

bool LoadRendererModule(const void* data, size_t size) {
  FreeRendererModule();
  // Pinned so that the module sounds the same in real time, in virtual time and on every machine.
  static const openmpt_module_initial_ctl Settings[] = {
      {"play.at_end", "stop"},
      {"dither", "0"},
      {"play.tempo_factor", "1.0"},
      {"play.pitch_factor", "1.0"},
      {"render.resampler.emulate_amiga", "0"},
      {nullptr, nullptr},
  };
  int error = 0;
  ModuleExt = openmpt_module_ext_create_from_memory(data, size, openmpt_log_func_silent, nullptr,
                                                    openmpt_error_func_ignore, nullptr, &error, nullptr, Settings);
  if (ModuleExt == nullptr) return false;
  Module = openmpt_module_ext_get_module(ModuleExt);
  Interactive = openmpt_module_ext_interface_interactive{};
  openmpt_module_ext_get_interface(ModuleExt, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &Interactive,
                                   sizeof Interactive);
  ModuleBytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  openmpt_module_set_repeat_count(Module, 0);
  openmpt_module_set_render_param(Module, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, 0);
  openmpt_module_set_render_param(Module, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, 100);
  openmpt_module_set_render_param(Module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 8);
  openmpt_module_set_render_param(Module, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, -1);
  Playable.store(Module, std::memory_order_release);
  return true;
}

void FreeRendererModule() {
  Playable.store(nullptr, std::memory_order_release);
  if (ModuleExt != nullptr) openmpt_module_ext_destroy(ModuleExt);
  ModuleExt = nullptr;
  Module = nullptr;
  ModuleBytes.clear();
  ModuleBytes.shrink_to_fit();
}

bool RendererHasModule() { return Module != nullptr; }

bool MuteRendererModule(bool muted) {
  if (Module == nullptr || Interactive.set_channel_mute_status == nullptr) return false;
  const int32_t channels = openmpt_module_get_num_channels(Module);
  bool done = true;
  for (int32_t channel = 0; channel < channels; ++channel) {
    done = Interactive.set_channel_mute_status(ModuleExt, channel, muted ? 1 : 0) != 0 && done;
  }
  return done;
}

const void* RendererModuleBytes() { return ModuleBytes.data(); }
size_t RendererModuleSize() { return ModuleBytes.size(); }

void ResetRenderer() {
  for (std::atomic<uint64_t>& mark : Marks) mark.store(0, std::memory_order_relaxed);
  for (std::atomic<uint64_t>& start : OrderStarts) start.store(0, std::memory_order_relaxed);
  PlayRequested.store(false);
  StopRequested.store(false);
  StartFrame.store(NotYet);
  EndFrame.store(NotYet);
  Playing = false;
  PlayingModule = nullptr;
  CurrentOrder = 0;
  CurrentRow = 0;
  CurrentFine = 0;
  RowStartFrame = 0;
  DeviceFrame.store(0, std::memory_order_release);
}

void RequestMusicPlay() { PlayRequested.store(true, std::memory_order_release); }
void RequestMusicStop() { StopRequested.store(true, std::memory_order_release); }

void RenderDeviceFrames(int16_t* out, uint32_t frames) {
  uint64_t frame = DeviceFrame.load(std::memory_order_relaxed);
  while (frames > 0) {
    const uint32_t offset = static_cast<uint32_t>(frame % MarkFrames);
    if (offset == 0) {
      // Starting and stopping only at mark boundaries keeps the pieces handed to
      // libopenmpt the same whatever sizes the output asks for.
      if (!Playing && StartFrame.load(std::memory_order_relaxed) == NotYet &&
          PlayRequested.load(std::memory_order_acquire)) {
        PlayingModule = Playable.load(std::memory_order_acquire);
        Playing = PlayingModule != nullptr;
        if (Playing) StartFrame.store(frame, std::memory_order_release);
      }
      if (Playing && StopRequested.load(std::memory_order_acquire)) Playing = false;
    }
    const uint32_t piece = frames < MarkFrames - offset ? frames : MarkFrames - offset;
    size_t got = 0;
    if (Playing) {
      got = openmpt_module_read_interleaved_stereo(PlayingModule, OutputRate, piece, out);
      if (got == piece) {
        const uint32_t order = static_cast<uint32_t>(openmpt_module_get_current_order(PlayingModule));
        const uint32_t row = static_cast<uint32_t>(openmpt_module_get_current_row(PlayingModule));
        // A new row began within this piece; its start is taken as the piece's start.
        const bool starting = frame == StartFrame.load(std::memory_order_relaxed);
        if (order != CurrentOrder || row != CurrentRow || starting) RowStartFrame = frame;
        if (order != CurrentOrder || starting) OrderStarts[order % OrderSlots].store(frame + 1, std::memory_order_release);
        CurrentOrder = order;
        CurrentRow = row;
        CurrentFine = FractionOfRow(frame + piece, openmpt_module_get_current_speed(PlayingModule),
                                    openmpt_module_get_current_tempo(PlayingModule));
      } else {
        // The end of the song: what was heard last stays the position.
        Playing = false;
        EndFrame.store(frame + got, std::memory_order_release);
      }
    }
    if (got < piece) std::memset(out + got * 2, 0, (piece - got) * 2 * sizeof(int16_t));
    const uint64_t chunk = frame / MarkFrames;
    Marks[chunk % MarkCount].store(MarkValue(chunk, CurrentOrder, CurrentRow, CurrentFine), std::memory_order_relaxed);
    out += piece * 2;
    frames -= piece;
    frame += piece;
    DeviceFrame.store(frame, std::memory_order_release);
  }
}

uint64_t RenderedDeviceFrames() { return DeviceFrame.load(std::memory_order_acquire); }

HeardPosition PositionAtDeviceFrame(uint64_t frame) {
  const uint64_t rendered = DeviceFrame.load(std::memory_order_acquire);
  if (rendered == 0) return HeardPosition{0, 0, 0};
  if (frame >= rendered) frame = rendered - 1;
  const uint64_t chunk = frame / MarkFrames;
  uint64_t mark = Marks[chunk % MarkCount].load(std::memory_order_relaxed);
  if ((mark >> 40) != ChunkTag(chunk)) {
    // Older than the marks reach (no output lags that far): the oldest mark kept is nearest.
    const uint64_t newest = (rendered - 1) / MarkFrames;
    const uint64_t oldest = newest >= MarkCount ? newest - MarkCount + 1 : 0;
    mark = Marks[oldest % MarkCount].load(std::memory_order_relaxed);
  }
  return HeardPosition{static_cast<uint32_t>(mark & 0xFFFF), static_cast<uint32_t>((mark >> 16) & 0xFFFF),
                       static_cast<uint32_t>((mark >> 32) & 0xFF)};
}

uint64_t OrderStartFrame(uint32_t order) {
  const uint64_t entered = OrderStarts[order % OrderSlots].load(std::memory_order_acquire);
  return entered != 0 ? entered - 1 : NotYet;
}

uint64_t MusicStartFrame() { return StartFrame.load(std::memory_order_acquire); }
uint64_t MusicEndFrame() { return EndFrame.load(std::memory_order_acquire); }
