// The probe's own files and the capture's WAV, read back from small made-up files.
#include "probe_recording.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string Le32(uint32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

TEST(ProbeRecording, TheWavsDataChunkAfterOthers) {
  // A "fmt " chunk, an odd-sized "LIST" chunk (padded to even) and then two frames of data.
  const std::string data = Le32(0x00020001) + Le32(0xFFFF8000);
  Write("capture.wav", "RIFF" + Le32(0) + "WAVE" + "fmt " + Le32(16) + std::string(16, '\x01') + "LIST" + Le32(3) +
                           "abc" + '\0' + "data" + Le32(8) + data);
  StereoSound sound;
  ASSERT_TRUE(ReadWavSound("capture.wav", &sound));
  ASSERT_EQ(sound.frames.size(), 2u);
  EXPECT_EQ(sound.frames[0], 0x00020001u);  // left 1, right 2
  EXPECT_EQ(sound.frames[1], 0xFFFF8000u);

  Write("no-data.wav", "RIFF" + Le32(0) + "WAVE" + "fmt " + Le32(16) + std::string(16, '\x01'));
  Write("not-riff.wav", "RIFX" + Le32(0) + "WAVE");
  for (const char* bad : {"no-data.wav", "not-riff.wav", "no-such.wav"}) {
    StereoSound none;
    EXPECT_FALSE(ReadWavSound(bad, &none)) << bad;
  }

  // The raw recording: whole frames, a torn last one left out.
  Write("sound.raw", data + "\x01\x02");
  StereoSound raw;
  ASSERT_TRUE(ReadRawSound("sound.raw", &raw));
  EXPECT_EQ(raw.frames, sound.frames);
}

TEST(ProbeRecording, TheRecordingsClockFromItsSettledReads) {
  // Each read: frames so far, the monotonic clock (ns), the source's latency (us). The
  // first reads (up to two seconds of frames) are left out once later ones exist; of the
  // others the middle one counts. Frame 0 heard at 10 s - 20 ms - 3 s = 6.98 s by the
  // read at 3 s of frames; the reads at 4 and 5 s give 6.97 s and 6.99 s.
  Write("sound-times.txt",
        "4410 3000000000 500000\n"
        "88200 6000000000 0\n"
        "132300 10000000000 20000\n"
        "176400 10990000000 20000\n"
        "220500 12010000000 20000\n");
  double zero = 0;
  ASSERT_TRUE(ReadRecordingClock("sound-times.txt", &zero));
  EXPECT_DOUBLE_EQ(zero, 6.98e9);

  // Only unsettled reads: they count.
  Write("early.txt", "44100 2000000000 0\n");
  ASSERT_TRUE(ReadRecordingClock("early.txt", &zero));
  EXPECT_DOUBLE_EQ(zero, 1e9);
  Write("empty.txt", "");
  EXPECT_FALSE(ReadRecordingClock("empty.txt", &zero));
  EXPECT_FALSE(ReadRecordingClock("no-such.txt", &zero));
}

TEST(ProbeRecording, AWhiteScreenIsTheFlashsFrame) {
  // The flash fills all four bytes of every pixel with 255; the screen keeps three of them.
  const std::vector<uint8_t> flash(320 * 200 * 4, 0xFF);
  const auto flashCrc = static_cast<uint32_t>(crc32(0, flash.data(), static_cast<uInt>(flash.size())));
  std::vector<uint8_t> screen = flash;
  for (size_t i = 3; i < screen.size(); i += 4) screen[i] = 0;
  const auto screenCrc = static_cast<uint32_t>(crc32(0, screen.data(), static_cast<uInt>(screen.size())));
  char lines[128];
  std::snprintf(lines, sizeof lines, "1000 1234abcd 17\n2000 %08x 255\n", screenCrc);
  Write("screen.txt", lines);
  std::vector<ScreenPicture> pictures;
  ASSERT_TRUE(ReadScreenPictures("screen.txt", &pictures));
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].nanos, 1000);
  EXPECT_EQ(pictures[0].crc, 0x1234ABCDu);
  EXPECT_EQ(pictures[0].brightness, 17);
  EXPECT_EQ(pictures[1].crc, flashCrc);
  EXPECT_FALSE(ReadScreenPictures("no-such.txt", &pictures));
}

}  // namespace
