#include "base/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "base/message.h"
#include "base/run_files.h"

namespace {
void (*EndHook)(int status) = nullptr;
constexpr int MaxEndSteps = 4;
void (*EndSteps[MaxEndSteps])() = {};
int EndStepCount = 0;
bool Ending = false;
}  // namespace

void SetProgramEndHook(void (*hook)(int status)) { EndHook = hook; }

void AtProgramEnd(void (*step)()) {
  for (int i = 0; i < EndStepCount; ++i) {
    if (EndSteps[i] == step) return;
  }
  if (EndStepCount < MaxEndSteps) EndSteps[EndStepCount++] = step;
}

void EndProgram(int status) {
  // Once, whichever way the end comes: a step that ends the program again only goes on to the exit.
  if (!Ending) {
    Ending = true;
    for (int i = EndStepCount - 1; i >= 0; --i) EndSteps[i]();
  }
  Ending = false;
  // Before the hook: the capture's hook ends the process itself.
  RemoveRunFolder();
  if (EndHook != nullptr) EndHook(status);
  std::fflush(nullptr);
  std::_Exit(status);
}

void FailPlatform(WindowHandle owner, const char* text) {
  ShowMessage(owner, text, nullptr, MessageIcon::None);
  EndProgram(0);
}
