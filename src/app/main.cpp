// The show's entry point. The only argument it looks at is the hidden word.
#include "app/start_up.h"

int main() { RunShow(); }
