#pragma once
// What the launcher's logic asks of its window: show the controls' state, message boxes and
// questions, the file chooser, minimising and restoring. The GTK window implements it; tests
// record the calls. (Files and folders are opened with the desktop's opener, by the logic.)

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morvath::launcher {

// The state the window's controls show; the logic keeps it, the window only draws it.
struct LauncherControls {
    bool discEnabled = true;
    std::string discCaption;
    bool rendererEnabled = true;
    int renderer = 0;  // the selected item, 0..1
    bool playEnabled = false;
    std::string statusText;
    int progress = 0;  // 0..100

    bool operator==(const LauncherControls&) const = default;
};

enum class MessageIcon { Error, Warning, Information, Question };

class LauncherShell {
public:
    virtual ~LauncherShell() = default;

    // The controls changed: the window shows them now (a message box may follow at once).
    virtual void showControls(const LauncherControls& controls) = 0;
    // A message box owned by the window, with an OK button; returns when it is closed.
    virtual void message(MessageIcon icon, std::string_view caption, std::string_view text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(MessageIcon icon, std::string_view caption, std::string_view text) = 0;
    // The open-file dialog for a disc image; nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseDiscImage() = 0;
    virtual void minimise() = 0;
    // Restores the window from its minimised state and brings it to the front.
    virtual void restoreToFront() = 0;
};

}  // namespace morvath::launcher
