#pragma once
// The whole run of the show from the hidden-part check to the end: the start-up
// steps in their fixed order, loading, the intro, the timeline and shut-down. It
// never returns: every way out ends the program.

// Each argument is compared with the hidden word first; then "--window" plays in a
// resizable window instead of full screen, "--log FILE" writes the live frame log
// and "--help" prints the manual and ends.
// Other arguments are ignored.
[[noreturn]] void RunShow(int argc, const char* const* argv);
