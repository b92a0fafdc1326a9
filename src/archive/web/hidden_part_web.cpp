// A page passes the show only the arguments it makes itself (an order, a datafile),
// never a word typed by the viewer, so in the browser the hidden part is never asked
// for and its file is not built in.
#include "archive/hidden_part.h"

void CheckHiddenPart() {}
