#pragma once
// The live show's frame log (vesper --log FILE.csv): the capture's columns for every
// presented frame, then when it was presented and how far into the music the sound
// leaving the device was at that moment. Lines are buffered and written in big
// blocks, so the log does not slow the show; the file is complete once the show has
// ended, whichever way it ends, and the last line on standard error says how often
// the sound device ran dry.
// Opens the log and follows every presented frame; a log that cannot be created ends
// the program with status 2, naming the file.
void StartLiveLog(const char* path);
