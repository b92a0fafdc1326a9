#pragma once
// Code that ends the program, run inside a test: install
// ThrowProgramEnded as the program's end hook (SetProgramEndHook) and catch
// ProgramEnded, which carries the status the program would have ended with.

namespace testsupport {

struct ProgramEnded {
  int status;
};

[[noreturn]] inline void ThrowProgramEnded(int status) { throw ProgramEnded{status}; }

}  // namespace testsupport
