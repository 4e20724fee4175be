#include "platform/window/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace morvath::plat {

void showErrorBox(std::string_view caption, std::string_view text) {
    const std::string title(caption);
    const std::string message(text);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    std::fflush(stderr);
    // SDL starts and stops what the box needs itself; without a display it fails and the line
    // above is all there is.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

}  // namespace morvath::plat
