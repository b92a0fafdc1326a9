#include "base/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "base/message.h"

namespace {
void (*EndHook)(int status) = nullptr;
constexpr int MaxEndSteps = 8;
void (*EndSteps[MaxEndSteps])() = {};
int EndStepCount = 0;
bool Ending = false;
int StepsLeft = 0;  // while ending: the steps not yet started, the earliest added ones
}  // namespace

void SetProgramEndHook(void (*hook)(int status)) { EndHook = hook; }

void AtProgramEnd(void (*step)()) {
  for (int i = 0; i < EndStepCount; ++i) {
    if (EndSteps[i] == step) return;
  }
  if (EndStepCount < MaxEndSteps) EndSteps[EndStepCount++] = step;
}

void EndProgram(int status) {
  // Each step once, whichever way the end comes: a step that ends the program again goes
  // on with the steps after it (the run's files are still removed), never with itself.
  if (!Ending) {
    Ending = true;
    StepsLeft = EndStepCount;
  }
  while (StepsLeft > 0) EndSteps[--StepsLeft]();
  Ending = false;
  if (EndHook != nullptr) EndHook(status);
  std::fflush(nullptr);
  std::_Exit(status);
}

void FailPlatform(WindowHandle owner, const char* text) {
  ShowMessage(owner, text, nullptr, MessageIcon::None);
  EndProgram(0);
}
