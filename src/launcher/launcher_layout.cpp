/*
 * Computes each rectangle from the client size: the left-hand controls stay put, while the log and
 * README buttons follow the right edge.
 */
#include "launcher/launcher_layout.h"

namespace morvath::launcher {

LauncherLayout layoutFor(int w, int h) {
    LauncherLayout layout;
    layout.discButton = {32, 150, 220, 44};
    layout.rendererBox = {268, 158, 150, 200};
    layout.playButton = {434, 150, 140, 44};
    layout.openLogsButton = {w - 284, 150, 130, 44};
    layout.readmeButton = {w - 142, 150, 110, 44};
    layout.progressBar = {32, 214, w - 64, 16};
    // At a height of 361 the box is 61 high and ends at 307, 14 above the footer.
    layout.statusBox = {32, 246, w - 64, h < 361 ? 60 : h - 300};
    layout.title = {32, 26, w - 64, 40};
    layout.subtitle = {32, 72, w - 64, 24};
    layout.requirement = {32, 100, w - 64, 40};
    layout.footer = {32, h - 40, w - 64, 30};
    return layout;
}

}  // namespace morvath::launcher
