// Runs the hidden-part check as the show's start does; prints a line when it returns.
#include <cstdio>

#include "archive/hidden_part.h"

int main() {
  CheckHiddenPart();
  std::puts("the show goes on");
  return 0;
}
