// The crash-report viewer. The game starts it after a fatal error, in the folder where it has
// just written error.txt; it shows that report in a window, or prints it when there is no
// display to show a window on.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool HasDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    return false;
  }
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "error.txt";
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "teemark-errorreport: there is no %s to show\n", path);
    return 1;
  }
  std::ostringstream text;
  text << file.rdbuf();
  const std::string report =
      "The Teemark stopped because of an error:\n\n" + text.str() +
      "\n\nThe report is kept in " + path + ".";

  if (HasDisplay() && SDL_Init(SDL_INIT_VIDEO) == 0) {
    const int rc = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "The Teemark error report",
                                            report.c_str(), nullptr);
    SDL_Quit();
    if (rc == 0) return 0;
  }
  std::printf("The Teemark error report\n%s\n", report.c_str());
  return 0;
}
