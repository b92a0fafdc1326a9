#pragma once
// The video side of the capture: the picture on show at the start of each video
// frame goes to an ffmpeg child as raw frames, the sound to a WAV file in a work
// folder beside the output, and at the end both are muxed into the output file.
#include <cstdint>
#include <string>

// Makes the work folder beside outputPath (absolute) and starts the encoder. On
// failure returns false with the reason in *error and leaves nothing behind.
bool StartVideo(const std::string& outputPath, uint32_t framesPerSecond, std::string* error);
bool VideoRunning();

bool AddVideoSound(const int16_t* samples, uint32_t frames, std::string* error);
// Hands the encoder the picture on show now (black before the first frame).
bool AddVideoFrame(std::string* error);
uint64_t VideoFramesWritten();

// Closes the sound, waits for the encoder and muxes picture and sound into the
// output; the work folder goes either way.
bool FinishVideo(std::string* error);
// Stops the encoder without waiting for a file nobody will keep, and removes the work folder.
void AbandonVideo();
