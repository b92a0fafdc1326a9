#pragma once
// The whole run of the show from the hidden-part check to the end: the start-up
// steps in their fixed order, then the show. It never returns: every way out
// ends the program.
[[noreturn]] void RunShow();
