/*
 * Turns every event handed to it into one line of text and keeps the lines in order of arrival, so
 * that a test can compare a whole run of events with a list of strings. The filter works on those
 * finished lines and not on the events, so the wording in describe and the prefixes the filter
 * looks for must change together. Nothing in the class empties the list, so a test that wants a
 * clean start takes a new sink.
 */
#pragma once
// Writes down every event a window pumps, one readable line each.

#include <string>
#include <vector>

#include "platform/window/window_event.h"

namespace morvath::plat::testing {

class RecordingSink final : public EventSink {
public:
    void handle(const Event& event) override { lines.push_back(describe(event)); }

    // The events a person caused, leaving out what the window system sends by itself (paints,
    // moves, sizes, focus and activation, display changes) unless they came paired with input.
    std::vector<std::string> withoutWindowSystemNoise() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // Losing the focus yields these two lines side by side, and only that exact order
            // keeps them: a lone FocusLost, or Activate 0 followed by anything else, goes on to
            // the noise check and is dropped.
            const bool focusPair = line == "Activate 0" && i + 1 < lines.size() && lines[i + 1] == "FocusLost";
            if (focusPair) {
                out.push_back(line);
                out.push_back(lines[++i]);
                continue;
            }
            static const char* noise[] = {"Paint", "Move", "Size", "FocusGained", "FocusLost", "Activate", "DisplayChange",
                                          "DpiChange"};
            bool skip = false;
            // A match at position 0 is a prefix test, so Size 640 400 goes by its first word while
            // MouseMove 5 6 stays, as Move is not at its start.
            for (const char* n : noise) skip = skip || line.rfind(n, 0) == 0;
            if (!skip) out.push_back(line);
        }
        return out;
    }

    static std::string describe(const Event& e) {
        switch (e.kind) {
            case EventKind::Move: return "Move";
            case EventKind::Size: return "Size " + std::to_string(e.size.width) + " " + std::to_string(e.size.height);
            case EventKind::FocusGained: return "FocusGained";
            case EventKind::FocusLost: return "FocusLost";
            case EventKind::Activate: return "Activate " + std::to_string(e.active);
            case EventKind::Paint: return "Paint";
            case EventKind::DisplayChange: return "DisplayChange";
            case EventKind::DpiChange: return "DpiChange";
            case EventKind::KeyDown:
                return "KeyDown " + std::to_string(e.vk) + (e.repeat ? " repeat" : "") + (e.system ? " system" : "");
            case EventKind::KeyUp: return "KeyUp " + std::to_string(e.vk) + (e.system ? " system" : "");
            case EventKind::Char: return "Char " + std::to_string(static_cast<unsigned>(e.unit));
            case EventKind::MouseMove: return "MouseMove " + std::to_string(e.x) + " " + std::to_string(e.y);
            case EventKind::ButtonDown:
                return "ButtonDown " + std::to_string(e.button) + " " + std::to_string(e.x) + " " + std::to_string(e.y);
            case EventKind::ButtonUp:
                return "ButtonUp " + std::to_string(e.button) + " " + std::to_string(e.x) + " " + std::to_string(e.y);
            case EventKind::Wheel: return "Wheel " + std::to_string(e.delta);
            case EventKind::RawMotion: return "RawMotion " + std::to_string(e.x) + " " + std::to_string(e.y);
            case EventKind::Close: return "Close";
        }
        return "?";
    }

    std::vector<std::string> lines;
};

}  // namespace morvath::plat::testing
