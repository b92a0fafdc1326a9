#include "probe_analysis.h"

#include "calibration.h"
#include "frame_log_reading.h"
#include "frame_matching.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <zlib.h>

#include "app/show_table.h"
#include "music/music.h"
#include "music/music_settings.h"

namespace {
constexpr uint32_t Rate = 44100;
// A picture at least this much brighter than the one before is a flash ...
constexpr int FlashRise = 40;
// ... unless another flash came less than this long before it.
constexpr int64_t FlashQuietNanos = 150000000;
// How far the search for the sound goes on after the recording stops matching.
constexpr uint64_t LongestGap = 2 * Rate;
constexpr uint64_t ResyncFrames = 256;

struct Stereo {
  std::vector<uint32_t> frames;  // both channels of a frame in one word, for exact comparison
};

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
  std::fclose(file);
  return true;
}

bool ReadRaw(const std::string& path, Stereo* sound) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, &bytes)) return false;
  sound->frames.resize(bytes.size() / 4);
  std::memcpy(sound->frames.data(), bytes.data(), sound->frames.size() * 4);
  return true;
}

// The data chunk of a stereo 16-bit WAV.
bool ReadWav(const std::string& path, Stereo* sound) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, &bytes) || bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      const size_t length = std::min<size_t>(size, bytes.size() - at - 8);
      sound->frames.resize(length / 4);
      std::memcpy(sound->frames.data(), &bytes[at + 8], sound->frames.size() * 4);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

size_t FirstSound(const Stereo& sound) {
  for (size_t i = 0; i < sound.frames.size(); ++i) {
    if (sound.frames[i] != 0) return i;
  }
  return sound.frames.size();
}

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  size_t index = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size()))) ;
  index = index == 0 ? 0 : index - 1;
  return values[std::min(index, values.size() - 1)];
}

// When (monotonic ns) the recorded frame 0 was heard: the reads' stamps less the
// source's latency, taken once it has settled (after the first two seconds).
bool RecordingClock(const std::string& folder, double* frameZeroNanos) {
  std::FILE* file = std::fopen((folder + "/sound-times.txt").c_str(), "r");
  if (file == nullptr) return false;
  unsigned long long frames = 0, latency = 0;
  long long nanos = 0;
  std::vector<double> starts, settled;
  while (std::fscanf(file, "%llu %lld %llu", &frames, &nanos, &latency) == 3) {
    const double start = static_cast<double>(nanos) - static_cast<double>(latency) * 1000.0 -
                         static_cast<double>(frames) * 1e9 / Rate;
    starts.push_back(start);
    if (frames > 2 * Rate) settled.push_back(start);
  }
  std::fclose(file);
  if (starts.empty()) return false;
  *frameZeroNanos = Median(settled.empty() ? starts : settled);
  return true;
}

struct Picture {
  int64_t nanos;
  uint32_t crc;
  int brightness;
};

uint32_t CrcOfFilledFrame(uint32_t pixel) {
  const std::vector<uint32_t> frame(320 * 200, pixel);
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(frame.data()), 320 * 200 * 4));
}

// The screen keeps 24 bits a pixel: the top byte of the frame buffer is lost. The
// effects leave it 0, except the flash, which fills every byte with 255.
bool ReadPictures(const std::string& folder, std::vector<Picture>* pictures) {
  const uint32_t whiteOnScreen = CrcOfFilledFrame(0x00FFFFFF), whiteFlash = CrcOfFilledFrame(0xFFFFFFFF);
  std::FILE* file = std::fopen((folder + "/screen.txt").c_str(), "r");
  if (file == nullptr) return false;
  long long nanos = 0;
  unsigned crc = 0, brightness = 0;
  while (std::fscanf(file, "%lld %x %u", &nanos, &crc, &brightness) == 3) {
    pictures->push_back(Picture{nanos, crc == whiteOnScreen ? whiteFlash : crc, static_cast<int>(brightness)});
  }
  std::fclose(file);
  return true;
}

std::vector<int64_t> Flashes(const std::vector<Picture>& pictures, std::vector<size_t>* indices) {
  std::vector<int64_t> flashes;
  int64_t last = INT64_MIN / 2;
  for (size_t i = 1; i < pictures.size(); ++i) {
    if (pictures[i].brightness - pictures[i - 1].brightness < FlashRise) continue;
    if (pictures[i].nanos - last >= FlashQuietNanos) {
      flashes.push_back(pictures[i].nanos);
      if (indices != nullptr) indices->push_back(i);
    }
    last = pictures[i].nanos;
  }
  return flashes;
}

// The music as the show renders it: frames from its start to its first sound, and the
// frame at which each row (order, row) is first heard, found by rendering the whole
// song in the pieces the show renders it in (a row's time worked out from the tempo
// drifts from the samples by tens of ms over a song).
struct ModuleTimeline {
  uint64_t leadIn = 0;
  std::map<uint32_t, uint64_t> rowStarts;  // key: order << 16 | row
};

bool RenderModuleTimeline(const std::string& module, ModuleTimeline* timeline) {
  MusicSettings settings;
  settings.output = MusicOutputChoice::Stepped;
  SetMusicSettings(settings);
  MusicOpenStep failed{};
  const uint32_t music = MusicOpenOrFail(module.c_str(), &failed);
  if (music == 0) return false;
  MusicPlay(music);
  constexpr uint32_t Piece = 32;
  static int16_t block[Piece * 2];
  bool sounded = false;
  for (uint64_t frame = 0; frame < 30 * 60 * Rate; frame += Piece) {
    StepSoundOutput(block, Piece);
    for (uint32_t i = 0; i < Piece && !sounded; ++i) {
      if (block[2 * i] != 0 || block[2 * i + 1] != 0) {
        timeline->leadIn = frame + i;
        sounded = true;
      }
    }
    // The position after a piece is the row at its end: the row began within it.
    timeline->rowStarts.emplace(MusicPosition(music), frame + Piece / 2);
    if (MusicProgressSoFar(music).ended) break;
  }
  MusicStop(music);
  return sounded;
}

// The same sound but for a rounding step in a sample (PulseAudio's mixing may add one).
bool Near(uint32_t a, uint32_t b) {
  const int leftA = static_cast<int16_t>(a & 0xFFFF), leftB = static_cast<int16_t>(b & 0xFFFF);
  const int rightA = static_cast<int16_t>(a >> 16), rightB = static_cast<int16_t>(b >> 16);
  return std::abs(leftA - leftB) <= 2 && std::abs(rightA - rightB) <= 2;
}

struct Gap {
  double musicSeconds;
  uint64_t silentFrames;  // silence the server played where the stream ran dry
  int64_t lostFrames;     // music the server skipped when the stream came back
};

// Walks the recording along the capture's sound from their first sounds. Where the
// stream ran dry the server played silence and may have skipped a little music when
// it came back: the walk finds the music again a little later and goes on from there.
struct Alignment {
  bool heard = false, matches = false;
  uint64_t matchedFrames = 0;
  uint64_t nearFrames = 0;  // of those, frames off by a rounding step
  // From each capture frame on: the recorded frame that holds it, minus the capture frame.
  std::vector<std::pair<uint64_t, int64_t>> shifts;
  std::vector<Gap> gaps;
  double stoppedMatchingAt = -1;  // music seconds where the recording stopped matching for good
};

Alignment Align(const Stereo& capture, const Stereo& recording, uint64_t captureMusicStart) {
  Alignment result;
  const size_t captureFirst = FirstSound(capture), recordFirst = FirstSound(recording);
  if (recordFirst >= recording.frames.size() || captureFirst >= capture.frames.size()) return result;
  result.heard = true;
  size_t i = captureFirst, j = recordFirst;
  result.shifts.emplace_back(i, static_cast<int64_t>(j) - static_cast<int64_t>(i));
  while (i < capture.frames.size() && j < recording.frames.size()) {
    if (capture.frames[i] == recording.frames[j] || (recording.frames[j] != 0 && Near(capture.frames[i], recording.frames[j]))) {
      if (capture.frames[i] != recording.frames[j]) ++result.nearFrames;
      ++i;
      ++j;
      ++result.matchedFrames;
      continue;
    }
    size_t silent = 0;
    while (j + silent < recording.frames.size() && recording.frames[j + silent] == 0) ++silent;
    // Silence from here to the end of the recording: the show was stopped, nothing went wrong.
    if (j + silent == recording.frames.size()) break;
    // The music a little later, searched for in the recording around where it should be.
    const size_t probe = i + ResyncFrames * 8;
    if (probe + ResyncFrames > capture.frames.size()) break;
    const size_t from = j > ResyncFrames * 8 ? j - ResyncFrames * 8 : 0;
    size_t found = SIZE_MAX;
    for (size_t p = from; p + ResyncFrames <= recording.frames.size() && p <= j + silent + LongestGap; ++p) {
      if (std::memcmp(&capture.frames[probe], &recording.frames[p], ResyncFrames * 4) == 0) {
        found = p;
        break;
      }
    }
    if (found == SIZE_MAX) {
      result.stoppedMatchingAt = static_cast<double>(i - captureMusicStart) / Rate;
      break;
    }
    const int64_t before = static_cast<int64_t>(j) - static_cast<int64_t>(i);
    const int64_t after = static_cast<int64_t>(found) - static_cast<int64_t>(probe);
    result.gaps.push_back(Gap{static_cast<double>(i - captureMusicStart) / Rate, silent,
                              static_cast<int64_t>(silent) - (after - before)});
    i = probe;
    j = found;
    result.shifts.emplace_back(i, after);
  }
  result.matches = result.matchedFrames >= Rate && result.stoppedMatchingAt < 0;
  return result;
}

// The recorded frame that holds capture frame i.
double RecordedFrame(const Alignment& alignment, uint64_t i) {
  int64_t shift = alignment.shifts.front().second;
  for (const auto& [from, by] : alignment.shifts) {
    if (from <= i) shift = by;
  }
  return static_cast<double>(static_cast<int64_t>(i) + shift);
}

// The capture frame heard at recorded frame r (the last piece of music that began by then).
double CaptureFrameAt(const Alignment& alignment, double r) {
  int64_t shift = alignment.shifts.front().second;
  for (const auto& [from, by] : alignment.shifts) {
    if (static_cast<double>(static_cast<int64_t>(from) + by) <= r) shift = by;
  }
  return r - static_cast<double>(shift);
}

void PrintIntervals(const std::vector<LogFrame>& frames, double refreshHz) {
  // Budgets of the paced scenes; the others present once a refresh.
  std::map<int, double> budgets;
  for (int scene = 1; scene <= SceneCount; ++scene) {
    if (TimelineScenes[scene - 1].budgetMs != 0) budgets[scene] = TimelineScenes[scene - 1].budgetMs;
  }
  const double refreshMs = 1000.0 / refreshHz;
  std::printf("frame intervals (ms) per scene, from the frame log:\n");
  std::printf("  scene  frames  pacing   median   within +-2 ms   late\n");
  unsigned totalLate = 0;
  for (int scene = 1; scene <= 19; ++scene) {
    std::vector<double> intervals;
    for (size_t k = 1; k < frames.size(); ++k) {
      if (frames[k].scene == scene && frames[k - 1].scene == scene) {
        intervals.push_back(frames[k].presentedMs - frames[k - 1].presentedMs);
      }
    }
    if (intervals.empty()) continue;
    const auto budget = budgets.find(scene);
    const double target = budget != budgets.end() ? budget->second : refreshMs;
    // A paced frame is late past its budget; an unpaced one when it missed a refresh tick.
    const double lateAfter = budget != budgets.end() ? target + 2 : 2 * refreshMs;
    unsigned within = 0, late = 0;
    for (const double interval : intervals) {
      if (std::fabs(interval - target) <= 2) ++within;
      if (interval > lateAfter) ++late;
    }
    totalLate += budget != budgets.end() ? late : 0;
    char pacing[16];
    std::snprintf(pacing, sizeof pacing, budget != budgets.end() ? "%.0f ms" : "refresh", target);
    std::printf("  %5d  %6zu  %-7s  %6.1f   %5.1f %%          %u\n", scene, intervals.size() + 1, pacing,
                Median(intervals), 100.0 * within / intervals.size(), late);
  }
  std::printf("  late paced frames (past their budget + 2 ms): %u\n", totalLate);
}
}  // namespace

bool MeasureCalibration(const std::string& folder, std::vector<double>* readingsMs) {
  Stereo sound;
  double zero = 0;
  std::vector<Picture> pictures;
  if (!ReadRaw(folder + "/sound.raw", &sound) || !RecordingClock(folder, &zero) || !ReadPictures(folder, &pictures)) {
    return false;
  }
  std::vector<double> clicks;
  size_t quietSince = 0;
  for (size_t i = 0; i < sound.frames.size(); ++i) {
    const auto left = static_cast<int16_t>(sound.frames[i] & 0xFFFF);
    if (std::abs(left) < 8000) continue;
    if (i - quietSince > Rate / 10 || clicks.empty()) clicks.push_back(zero + static_cast<double>(i) * 1e9 / Rate);
    quietSince = i;
  }
  // Clicks come half a second apart: a flash within 100 ms of one is its pair.
  for (const int64_t flash : Flashes(pictures, nullptr)) {
    for (const double click : clicks) {
      const double offset = (static_cast<double>(flash) - click) / 1e6;
      if (std::fabs(offset) < 100) readingsMs->push_back(offset);
    }
  }
  return true;
}

int AnalyseLiveRun(const ProbeAnalysisSettings& settings) {
  Stereo capture, recording;
  double zero = 0;
  std::vector<Picture> pictures;
  std::vector<LogFrame> frames;
  ModuleTimeline timeline;
  if (!ReadWav(settings.wav, &capture)) return std::fprintf(stderr, "vesper-live-probe: cannot read the WAV \"%s\"\n", settings.wav.c_str()), 2;
  if (!ReadRaw(settings.run + "/sound.raw", &recording) || !RecordingClock(settings.run, &zero) ||
      !ReadPictures(settings.run, &pictures)) {
    std::fprintf(stderr, "vesper-live-probe: cannot read the probe's recording in \"%s\"\n", settings.run.c_str());
    return 2;
  }
  if (!ReadFrameLog(settings.log, &frames)) {
    std::fprintf(stderr, "vesper-live-probe: cannot read the frame log \"%s\"\n", settings.log.c_str());
    return 2;
  }
  if (!RenderModuleTimeline(settings.module, &timeline)) {
    std::fprintf(stderr, "vesper-live-probe: \"%s\" is no module the show plays\n", settings.module.c_str());
    return 2;
  }

  const size_t captureFirst = FirstSound(capture);
  const uint64_t captureMusicStart = captureFirst >= timeline.leadIn ? captureFirst - timeline.leadIn : 0;
  const Alignment alignment = Align(capture, recording, captureMusicStart);
  std::printf("sound: ");
  if (!alignment.heard) {
    std::printf("NOT HEARD: the recording is silent\n");
  } else {
    std::printf("%s the capture's WAV sample for sample over %.1f s of music; ",
                alignment.matches ? "matches" : "DOES NOT MATCH", static_cast<double>(alignment.matchedFrames) / Rate);
    if (alignment.gaps.empty()) {
      std::printf("gaps: none\n");
    } else {
      std::printf("gaps: %zu\n", alignment.gaps.size());
      for (const Gap& gap : alignment.gaps) {
        std::printf("  gap of %.1f ms (%llu frames of silence) %.2f s into the music", gap.silentFrames * 1000.0 / Rate,
                    static_cast<unsigned long long>(gap.silentFrames), gap.musicSeconds);
        if (gap.lostFrames != 0) std::printf("; %.1f ms of music skipped", static_cast<double>(gap.lostFrames) * 1000.0 / Rate);
        std::printf("\n");
      }
    }
    if (alignment.nearFrames > 0) {
      std::printf("  %llu frames of it differ by a rounding step (at most 2 in a sample)\n",
                  static_cast<unsigned long long>(alignment.nearFrames));
    }
    if (alignment.stoppedMatchingAt >= 0) {
      std::printf("  the recording stops matching %.2f s into the music\n", alignment.stoppedMatchingAt);
    }
  }

  // The calibration: a figure in ms already worked out, or a folder of a flash-and-click run.
  double calibration = 0;
  bool calibrated = false;
  CalibrationReading reading;
  if (!settings.calibration.empty()) {
    char* end = nullptr;
    calibration = std::strtod(settings.calibration.c_str(), &end);
    calibrated = end != settings.calibration.c_str() && *end == '\0';
    std::vector<double> readings;
    if (!calibrated && MeasureCalibration(settings.calibration, &readings)) {
      reading = SummariseCalibration(readings);
      calibration = reading.offsetMs;
      calibrated = reading.kept > 0;
    }
  }
  std::map<uint32_t, std::vector<size_t>> framesOfCrc;
  for (size_t k = 0; k < frames.size(); ++k) framesOfCrc[frames[k].crc].push_back(k);
  const auto frameOf = [&](const Picture& picture) -> long {
    const auto found = framesOfCrc.find(picture.crc);
    if (found == framesOfCrc.end()) return -1;
    return static_cast<long>(
        FrameSeenInPicture(frames, found->second, static_cast<double>(picture.nanos), settings.logStartMs));
  };
  std::vector<size_t> flashIndices;
  Flashes(pictures, &flashIndices);
  std::vector<double> offsets;
  size_t unknownPictures = 0, matchedPictures = 0;
  for (const Picture& picture : pictures) {
    if (framesOfCrc.count(picture.crc) != 0) ++matchedPictures;
  }
  for (const size_t index : flashIndices) {
    const long found = frameOf(pictures[index]);
    if (found < 0) {
      ++unknownPictures;
      continue;
    }
    const LogFrame& frame = frames[static_cast<size_t>(found)];
    if (!frame.hasPosition || frame.scene < 1 || frame.scene > 19 || !alignment.heard) continue;
    // The fly-through reads four steps a row.
    const uint32_t row = frame.scene == 18 ? frame.row / 4 : frame.row;
    const auto start = timeline.rowStarts.find(frame.order | row << 16);
    if (start == timeline.rowStarts.end()) continue;
    const double seconds = static_cast<double>(start->second) / Rate;
    const uint64_t captureFrame = captureMusicStart + start->second;
    const double heardNanos = zero + RecordedFrame(alignment, captureFrame) * 1e9 / Rate;
    offsets.push_back((static_cast<double>(pictures[index].nanos) - heardNanos) / 1e6 - (calibrated ? calibration : 0));
    if (std::getenv("VESPER_PROBE_DETAIL") != nullptr) {
      std::printf("  flash: scene %d order %u row %u, row at %.1f ms of music, heard_ms of its frame %.0f, offset %+.1f ms\n",
                  frame.scene, frame.order, frame.row, seconds * 1000, frame.heardMs, offsets.back());
    }
  }
  if (calibrated && reading.total == 0) {
    std::printf("probe calibration: %+.1f ms taken off every offset\n", calibration);
  } else if (calibrated) {
    std::printf("probe calibration: a flash and a click at the same instant read %+.1f ms (spread %.1f ms, %zu of %zu "
                "flash-clicks kept)\n",
                calibration, reading.spreadMs, reading.kept, reading.total);
  } else {
    std::printf("probe calibration: none (offsets below are uncorrected)\n");
  }
  std::printf("pictures read from the screen: %zu, %zu of them frames of the log\n", pictures.size(), matchedPictures);
  if (offsets.empty()) {
    std::printf("A/V offset: no flash measured (%zu flashes seen, %zu not found in the log)\n", flashIndices.size(),
                unknownPictures);
  } else {
    std::vector<double> magnitudes;
    for (const double offset : offsets) magnitudes.push_back(std::fabs(offset));
    const double worst = *std::max_element(magnitudes.begin(), magnitudes.end());
    std::printf("A/V offset (flash on screen minus first sound of its row): %zu flashes, median %+.1f ms, "
                "95th percentile of |offset| %.1f ms, worst %.1f ms; within one 60 Hz frame: %.0f %%\n",
                offsets.size(), Median(offsets), Percentile(magnitudes, 0.95), worst,
                100.0 * static_cast<double>(std::count_if(magnitudes.begin(), magnitudes.end(),
                                                          [](double m) { return m <= 16.7; })) /
                    static_cast<double>(magnitudes.size()));
  }
  if (settings.logStartMs >= 0 && alignment.heard) {
    // Presented to shown: the first time the probe saw each frame of the log.
    std::vector<double> showDelays, heardErrors;
    std::map<long, bool> seen;
    for (const Picture& picture : pictures) {
      const long found = frameOf(picture);
      if (found < 0 || seen[found] || frames[static_cast<size_t>(found)].scene < 1) continue;
      seen[found] = true;
      showDelays.push_back(static_cast<double>(picture.nanos) / 1e6 - settings.logStartMs -
                           frames[static_cast<size_t>(found)].presentedMs);
    }
    // The show's heard_ms against the music the recording heard at the same moment.
    for (const LogFrame& frame : frames) {
      if (frame.heardMs <= 0) continue;
      const double nanos = (settings.logStartMs + frame.presentedMs) * 1e6;
      const double recorded = (nanos - zero) * Rate / 1e9;
      const double heardFrames = CaptureFrameAt(alignment, recorded) - static_cast<double>(captureMusicStart);
      heardErrors.push_back(frame.heardMs - heardFrames * 1000.0 / Rate);
    }
    if (!showDelays.empty()) {
      std::printf("presented to shown: median %.1f ms, 95th percentile %.1f ms (%zu frames)\n", Median(showDelays),
                  Percentile(showDelays, 0.95), showDelays.size());
    }
    if (!heardErrors.empty()) {
      std::vector<double> magnitudes;
      for (const double error : heardErrors) magnitudes.push_back(std::fabs(error));
      std::printf("heard_ms of the log minus the music heard then: median %+.1f ms, 95th percentile of |error| %.1f ms\n",
                  Median(heardErrors), Percentile(magnitudes, 0.95));
    }
  }
  PrintIntervals(frames, settings.refreshHz);
  return alignment.heard && alignment.matches ? 0 : 1;
}
