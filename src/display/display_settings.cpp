/*
 * Holds one copy of the settings; returned references see later changes.
 */
#include "display/display_settings.h"

namespace {
DisplaySettings Settings;
}

void SetDisplaySettings(const DisplaySettings& settings) { Settings = settings; }
const DisplaySettings& CurrentDisplaySettings() { return Settings; }
