#include "music/music_length.h"

#include <libopenmpt/libopenmpt.h>

#include "music/module_renderer.h"

double MusicSecondsToOrder(uint32_t order) {
  if (!RendererHasModule()) return -1.0;
  // A copy of its own: seeking the module that plays would change what is heard.
  int error = 0;
  openmpt_module* song =
      openmpt_module_create_from_memory2(RendererModuleBytes(), RendererModuleSize(), openmpt_log_func_silent, nullptr,
                                         openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
  if (song == nullptr) return -1.0;
  openmpt_module_set_repeat_count(song, 0);
  const double length = openmpt_module_get_duration_seconds(song);
  double seconds = length;
  if (order < static_cast<uint32_t>(openmpt_module_get_num_orders(song))) {
    const double reached = openmpt_module_set_position_order_row(song, static_cast<int32_t>(order), 0);
    // An order the song jumps past, or never plays, counts as its end.
    if (openmpt_module_get_current_order(song) == static_cast<int32_t>(order) && reached >= 0 && reached < length) {
      seconds = reached;
    }
  }
  openmpt_module_destroy(song);
  return seconds;
}
