#pragma once
// A test program must never end quietly in the middle of a case: under CTest a
// process that exits 0 early counts as passed with the rest of its assertions
// never run. The guard turns any unexpected EndProgram into a failing exit.
// Death tests run their statement in a child, where the guard is left out.
namespace testsupport {

// Makes EndProgram fail the test program; cases that hook the end themselves
// put the guard back with this when they are done.
void InstallEndGuard();

}  // namespace testsupport
