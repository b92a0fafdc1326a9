// The show's entry point.
#include "app/start_up.h"
#include "display/display_settings.h"
#include "show_icon_pixels.h"

int main(int argc, char** argv) {
  // The window as a desktop shows it: the show's name, the menu entry's class and icon.
  DisplaySettings settings = CurrentDisplaySettings();
  settings.windowClass = VESPER_WINDOW_CLASS;
  settings.iconRgba = ShowIconRgba;
  settings.iconSize = ShowIconSize;
  SetDisplaySettings(settings);
  RunShow(argc, argv);
}
