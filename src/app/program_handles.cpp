/*
 * Holds two process-wide handles, both empty until something assigns them.
 */
#include "app/program_handles.h"

WindowHandle MainWindow = nullptr;
uint32_t MainMusic = 0;
