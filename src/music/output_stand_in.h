#pragma once
// Inside the music layer only: a real-time output that stops working while the music
// plays (its PulseAudio server killed or restarted, its stream or device gone) hands
// the music to the silent output, which goes on in real time from what was heard last;
// meanwhile a thread of its own asks a PulseAudio server to take the music back.
#include <cstdint>

#include "music/output_changes.h"
#include "music/sound_output.h"

// On the show's thread, whenever it asks where the music is: the output that plays
// from now on (output itself while nothing changes). The underruns of an output let go
// are added to *closedUnderruns.
const SoundOutput* KeepOutputGoing(const SoundOutput* output, uint32_t* closedUnderruns);
// Waits for a question to a server under way; a server that answered late is let go.
void StopAskingServer();
// A newly opened output stands in for nothing.
void EndStandIn();
// Nothing standing in, nothing asked, no changes counted.
void ResetStandIn();
MusicOutputChanges StandInChangesSoFar();
