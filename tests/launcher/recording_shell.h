#pragma once
// A launcher window for tests: it keeps the controls last shown and records every box, question,
// file choice, minimise and restore; questions take their answers from a list.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "launcher/launcher_shell.h"

namespace morvath::launcher {

struct Box {
    MessageIcon icon;
    std::string caption;
    std::string text;
    bool question = false;
};

class RecordingShell final : public LauncherShell {
public:
    void showControls(const LauncherControls& controls) override { shown = controls; }
    void message(MessageIcon icon, std::string_view caption, std::string_view text) override {
        boxes.push_back({icon, std::string(caption), std::string(text), false});
        boxShownWith.push_back(shown);
    }
    bool askYesNo(MessageIcon icon, std::string_view caption, std::string_view text) override {
        boxes.push_back({icon, std::string(caption), std::string(text), true});
        boxShownWith.push_back(shown);
        if (duringQuestion) duringQuestion();
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    }
    std::optional<std::filesystem::path> chooseDiscImage() override { return chosen; }
    void minimise() override { ++minimised; }
    void restoreToFront() override { ++restored; }

    LauncherControls shown;
    std::vector<Box> boxes;
    std::vector<LauncherControls> boxShownWith;  // what the window showed behind each box
    std::deque<bool> answers;                    // Yes or No, in turn; No when used up
    std::function<void()> duringQuestion;
    std::optional<std::filesystem::path> chosen;
    int minimised = 0;
    int restored = 0;
};

}  // namespace morvath::launcher
