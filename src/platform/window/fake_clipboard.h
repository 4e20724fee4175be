#pragma once
// The clipboard for tests: its text stays in memory, and a test says when it is busy.

#include "platform/window/clipboard.h"

namespace morvath::plat {

class FakeClipboard final : public Clipboard {
public:
    bool writeText(std::u16string_view text) override {
        ++writes;
        if (busy) return false;
        contents = std::u16string(text);
        return true;
    }
    ClipboardText readText() override {
        if (busy) return {true, std::nullopt};
        return {false, contents};
    }
    bool clear() override {
        if (busy) return false;
        contents.reset();
        return true;
    }

    bool busy = false;
    std::optional<std::u16string> contents;
    int writes = 0;
};

}  // namespace morvath::plat
