#pragma once
// Where one run of the show finds its datafile and keeps its temporary files.
//
// With "Vesper.dat" in the working folder the show reads it and writes its
// temporary files beside it, as it always has. Otherwise it plays another
// datafile (one named by the user, or the installed one) and keeps its
// temporary files in a private folder of its own, made under $XDG_RUNTIME_DIR
// or the temporary folder: a read-only working folder is then fine and two
// shows started at once never clash. That folder is removed at every end: through
// EndProgram (an orderly end and the run-time I/O error alike, as a step registered
// with it), a plain exit(), SIGINT and SIGTERM.

// The datafile the show plays when nothing else is said, in the working folder.
inline constexpr char WorkingDatafile[] = "Vesper.dat";

// Chooses the datafile of this run and returns its path:
// - requested, when not null (a datafile the user named);
// - otherwise "Vesper.dat" when the working folder holds one;
// - otherwise the installed datafile, when there is one;
// - otherwise "Vesper.dat", whose opening then fails as it always did.
// Unless the choice is the working folder's "Vesper.dat", it makes the run's private
// folder (a run that already has one keeps it); failing to make it is a run-time I/O
// error. The returned text stays valid until the next call.
const char* ChooseDatafile(const char* requested);

// The path a temporary file of the run goes to: name itself without a private folder,
// otherwise name inside it. The returned text stays valid for the whole run.
const char* TempFilePath(const char* name);

// The folder the run's temporary files go to; null while they go to the working folder.
const char* RunFolder();

// The installed datafile, found from the executable's own path (share/vesper/Vesper.dat
// beside the prefix's bin folder, so a moved prefix still finds it); empty when none exists.
const char* InstalledDatafile();

// Removes the run's temporary files and its private folder, and goes back to the
// working folder. Does nothing without a private folder; safe to call again.
void RemoveRunFolder();

// For signal handlers: removes what RemoveRunFolder removes using only
// async-signal-safe calls, then ends the process by the signal's default action.
[[noreturn]] void EndRunOnSignal(int signal);
