// A page's script runs where the browser puts it: no thread asks for a priority.
#include "base/thread_priority.h"

bool RaiseThreadToRealTime(int) { return false; }
bool RaiseThreadNice(int) { return false; }
