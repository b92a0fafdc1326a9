#include "base/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "base/message.h"
#include "base/run_files.h"

namespace {
void (*EndHook)(int status) = nullptr;
}

void SetProgramEndHook(void (*hook)(int status)) { EndHook = hook; }

void EndProgram(int status) {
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
