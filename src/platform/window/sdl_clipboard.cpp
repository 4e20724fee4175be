#include <SDL.h>

#include <optional>

#include "platform/system/sdl_subsystem.h"
#include "platform/system/utf8.h"
#include "platform/window/clipboard.h"

namespace morvath::plat {
namespace {

class SdlClipboard final : public Clipboard {
public:
    bool writeText(std::u16string_view text) override {
        // SDL takes a C string: the text ends at its first zero unit.
        const std::u16string_view kept = text.substr(0, text.find(u'\0'));
        return video() && SDL_SetClipboardText(toUtf8(kept).c_str()) == 0;
    }

    ClipboardText readText() override {
        if (!video()) return {true, std::nullopt};
        if (SDL_HasClipboardText() != SDL_TRUE) return {};
        char* text = SDL_GetClipboardText();
        if (text == nullptr) return {true, std::nullopt};
        ClipboardText read{false, toUtf16(text)};
        SDL_free(text);
        return read;
    }

    bool clear() override { return video() && SDL_SetClipboardText("") == 0; }

private:
    // SDL's video part is taken on the first use: a game that never copies never holds it.
    bool video() {
        if (!video_) video_.emplace(SdlPart::Video);
        return video_->started();
    }

    std::optional<SdlSubsystem> video_;
};

}  // namespace

std::unique_ptr<Clipboard> makeSdlClipboard() { return std::make_unique<SdlClipboard>(); }

}  // namespace morvath::plat
