// SDL opens a D-Bus connection when it starts on a display; libdbus keeps its
// buffers until the process ends, which the leak checker would report as ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
