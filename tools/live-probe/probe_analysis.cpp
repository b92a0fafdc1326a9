#include "probe_analysis.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "av_offsets.h"
#include "calibration.h"
#include "flash_finding.h"
#include "frame_intervals.h"
#include "frame_log_reading.h"
#include "module_timeline.h"
#include "probe_recording.h"
#include "probe_report.h"
#include "sound_alignment.h"

namespace {
int CannotRead(const char* what, const std::string& path) {
  std::fprintf(stderr, "vesper-live-probe: cannot read %s \"%s\"\n", what, path.c_str());
  return 2;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}
}  // namespace

int AnalyseLiveRun(const ProbeAnalysisSettings& settings) {
  StereoSound capture, recording;
  double frameZeroNanos = 0;
  std::vector<ScreenPicture> pictures;
  std::vector<LoggedFrame> frames;
  ModuleTimeline timeline;
  if (!ReadWavSound(settings.wav, &capture)) return CannotRead("the WAV", settings.wav);
  if (!ReadRawSound(settings.run + "/sound.raw", &recording) ||
      !ReadRecordingClock(settings.run + "/sound-times.txt", &frameZeroNanos) ||
      !ReadScreenPictures(settings.run + "/screen.txt", &pictures)) {
    return CannotRead("the probe's recording in", settings.run);
  }
  if (!ReadFrameLog(settings.log, &frames)) return CannotRead("the frame log", settings.log);
  if (!RenderModuleTimeline(settings.module, &timeline)) {
    std::fprintf(stderr, "vesper-live-probe: \"%s\" is no module the show plays\n", settings.module.c_str());
    return 2;
  }

  ProbeFigures figures;
  // The capture's music starts its lead-in before its first sound.
  const size_t captureFirst = FirstSound(capture);
  const uint64_t captureMusicStart = captureFirst >= timeline.leadIn ? captureFirst - timeline.leadIn : 0;
  figures.sound = AlignSound(capture, recording, captureMusicStart);
  figures.calibration = TakeCalibration(settings.calibration);

  const FramesByCrc log = IndexFramesByCrc(frames, settings.logStartMs);
  figures.pictures = pictures.size();
  for (const ScreenPicture& picture : pictures) figures.picturesInLog += log.withCrc.count(picture.crc);
  const std::vector<size_t> flashes = FindFlashes(pictures);
  figures.flashesSeen = flashes.size();
  const HeardMusic music{&figures.sound, captureMusicStart, frameZeroNanos};
  figures.flashes = MeasureFlashOffsets(pictures, flashes, log, timeline, music, figures.calibration.offsetMs);
  figures.logClockKnown = settings.logStartMs >= 0 && figures.sound.heard;
  if (figures.logClockKnown) {
    figures.presentedToShownMs = PresentedToShownMs(pictures, log);
    figures.heardErrorsMs = HeardErrorsMs(log, music);
  }
  figures.intervals = MeasureSceneIntervals(frames, settings.refreshHz);

  std::fputs(ProbeReport(figures, settings.detail).c_str(), stdout);
  std::fflush(stdout);
  if (!settings.summary.empty() && !WriteText(settings.summary, ProbeSummary(figures))) {
    std::fprintf(stderr, "vesper-live-probe: cannot write the summary \"%s\": %s\n", settings.summary.c_str(),
                 std::strerror(errno));
    return 2;
  }
  return figures.sound.heard && figures.sound.matches ? 0 : 1;
}
