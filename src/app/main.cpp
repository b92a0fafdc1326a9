#include "app/frame_buffer.h"
#include "app/lookup_tables.h"

int main() {
  FillFrame(0);
  ComputeLookupTables();
  return 0;
}
