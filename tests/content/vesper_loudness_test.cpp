// The module as people hear it: rendered with libopenmpt at the show's settings
// and measured by ffmpeg's EBU R128 meter, its integrated loudness is where music
// is expected to sit and its true peaks leave room below full scale.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <sstream>
#include <string>
#include <vector>

#include "content_support.h"

namespace {
using namespace contenttest;

// The whole module as 16-bit stereo at 44100 Hz in a WAV file.
bool RenderWav(const std::vector<uint8_t>& module, const std::string& fileName) {
  static const openmpt_module_initial_ctl Settings[] = {{"play.at_end", "stop"}, {"dither", "0"}, {nullptr, nullptr}};
  int error = 0;
  openmpt_module* player = openmpt_module_create_from_memory2(module.data(), module.size(), openmpt_log_func_silent,
                                                              nullptr, openmpt_error_func_ignore, nullptr, &error,
                                                              nullptr, Settings);
  if (player == nullptr) return false;
  openmpt_module_set_repeat_count(player, 0);
  openmpt_module_set_render_param(player, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, 100);
  openmpt_module_set_render_param(player, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 8);
  openmpt_module_set_render_param(player, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, -1);
  std::vector<int16_t> samples;
  int16_t piece[2 * 4096];
  for (size_t frames; (frames = openmpt_module_read_interleaved_stereo(player, 44100, 4096, piece)) > 0;) {
    samples.insert(samples.end(), piece, piece + 2 * frames);
  }
  openmpt_module_destroy(player);

  std::vector<uint8_t> wav;
  const auto put = [&wav](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  for (char c : std::string("RIFF")) wav.push_back(static_cast<uint8_t>(c));
  put(36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<uint8_t>(c));
  put(16, 4);
  put(1, 2);  // PCM
  put(2, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  for (char c : std::string("data")) wav.push_back(static_cast<uint8_t>(c));
  put(dataBytes, 4);
  for (int16_t sample : samples) put(static_cast<uint16_t>(sample), 2);
  testsupport::WriteFileBytes(fileName, wav);
  return !samples.empty();
}

// The number after label in the meter's summary ("I:  -16.0 LUFS", "Peak:  -2.2 dBFS").
double SummaryValue(const std::string& report, const std::string& label) {
  const size_t summary = report.rfind("Summary:");
  const size_t at = report.find(label, summary == std::string::npos ? 0 : summary);
  if (at == std::string::npos) return 1e9;
  std::istringstream rest(report.substr(at + label.size()));
  double value = 1e9;
  rest >> value;
  return value;
}

TEST(VesperLoudness, SitsBetweenMinus18AndMinus14LufsWithTruePeaksBelowMinus1Dbtp) {
  ASSERT_TRUE(RenderWav(BuiltModule(), "vesper.wav"));
  std::string report;
  ASSERT_EQ(testsupport::RunCommand(
                "ffmpeg -nostdin -hide_banner -nostats -i vesper.wav -af ebur128=peak=true -f null - 2>&1", &report),
            0)
      << report;
  const double integrated = SummaryValue(report, "I:");
  const double truePeak = SummaryValue(report, "Peak:");
  EXPECT_GE(integrated, -18.0) << report.substr(report.rfind("Summary:"));
  EXPECT_LE(integrated, -14.0);
  EXPECT_LE(truePeak, -1.0);
  EXPECT_GT(truePeak, -12.0) << "suspiciously quiet peaks";
}

}  // namespace
