// The show in a browser page. The page starts the module with the show's own
// arguments (--from ORDER, --datafile FILE, --log FILE.csv), or with --virtual for
// the run in virtual time that web_virtual.h describes.
#include <cstring>

#include "app/start_up.h"
#include "web/web_virtual.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--virtual") == 0) RunWebVirtual(argc, argv);
  }
  RunShow(argc, argv);
}
