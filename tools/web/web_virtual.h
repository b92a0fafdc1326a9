#pragma once
// The show in virtual time in a browser page, as vesper-capture --no-video runs it:
// nothing waits and nothing is played. The frame log (the capture's CSV, the same
// columns and bytes) and the CRC-32 of the sound as heard (the 16-bit samples the
// capture's WAV holds) are handed to the page when the show ends, as
// window.vesperLog and window.vesperSoundCrc (lower-case hex).
// Arguments: --virtual [--from ORDER] [--to ORDER] [--datafile FILE].
[[noreturn]] void RunWebVirtual(int argc, char** argv);
