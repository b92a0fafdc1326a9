#pragma once
// Reading back what the probe recorded in a run's folder (see probe_record.h), and the
// capture's WAV of the same datafile to hold the recording against:
//   sound.raw        the PulseAudio source's frames, 16-bit stereo at SoundRate
//   sound-times.txt  "FRAMES NANOS LATENCY_US" a read: frames recorded so far, the
//                    monotonic clock then, and the source's latency
//   screen.txt       "NANOS CRC BRIGHTNESS" a change of the picture: when it was seen,
//                    the CRC-32 of the 320 x 200 frame read back, its mean brightness
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t SoundRate = 44100;

// 16-bit stereo sound, both channels of a frame in one word for exact comparison
// (the left sample in the low half).
struct StereoSound {
  std::vector<uint32_t> frames;
};

// False when the file cannot be read (ReadWavSound: or is no RIFF file with a data chunk).
bool ReadRawSound(const std::string& path, StereoSound* sound);
// The data chunk of a stereo 16-bit WAV.
bool ReadWavSound(const std::string& path, StereoSound* sound);

// When (monotonic ns) the recorded frame 0 was heard: each read's stamp less the source's
// latency and the frames before it, the median of those taken once the source has
// settled (after the first two seconds; all of them when there are none such). False
// when the file cannot be read or holds no read.
bool ReadRecordingClock(const std::string& path, double* frameZeroNanos);

struct ScreenPicture {
  int64_t nanos;
  uint32_t crc;  // the frame buffer's CRC-32, as the frame log has it
  int brightness;
};
// The screen keeps 24 bits a pixel, so the top byte of the frame buffer is lost. The
// effects leave it 0, except the white flash, which fills every byte with 255: an
// all-white picture is given the flash's CRC. False when the file cannot be read.
bool ReadScreenPictures(const std::string& path, std::vector<ScreenPicture>* pictures);
