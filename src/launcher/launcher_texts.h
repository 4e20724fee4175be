/*
 * Holds the wording of the launcher's window, file chooser and message boxes as compile-time views
 * of string literals, so the texts need no set-up and live as long as the program. Several of them
 * quote a button caption or a file path; these must change together with the captions here and the
 * paths in LauncherPaths.
 */
#pragma once
// The texts the launcher shows, word for word.

#include <string_view>

namespace morvath::launcher::text {

// The version is spelled out here, in the window title and in the subtitle, so a new version means
// changing all three.
inline constexpr std::string_view kCaption = "Morvath: Brenvilled v0.9.1-beta";
inline constexpr std::string_view kWindowTitle = "Morvath: Brenvilled v0.9.1-beta - Launcher";

// Shown by launcherMain before the window exists; the program then ends with exit code 1.
inline constexpr std::string_view kGameMissing =
    "The game folder is missing. Extract the whole zip (not just this file) and run the launcher from there.";

inline constexpr std::string_view kSelectDisc = "SELECT DISC (.CUE)";
inline constexpr std::string_view kReimportDisc = "RE-IMPORT DISC";
inline constexpr std::string_view kPlay = "PLAY";
inline constexpr std::string_view kReadme = "README";
inline constexpr std::string_view kOpenLogs = "OPEN LOGS";
// The position is the renderer index: item 0 goes with the game's "opengl" and item 1 with
// "software". Keep the order and the number of items in step with rendererName and kRendererCount,
// since launcher.cfg stores only the index.
inline constexpr std::string_view kRendererItems[] = {"OpenGL", "Software"};

inline constexpr std::string_view kTitle = "MORVATH: BRENVILLED";
inline constexpr std::string_view kSubtitle = "v0.9.1-beta   |   Native PC port   |   Beta";
inline constexpr std::string_view kRequirement =
    "Requires your own copy: Morvath for PlayStation, NTSC-U (USA), QRZT-40815, as a BIN/CUE disc image. "
    "No game files are included.";
inline constexpr std::string_view kFooter =
    "A native port made by fans. Morvath and its content belong to their owners; play it only from your own disc.";

inline constexpr std::string_view kImportedReady = "Your disc is imported. Choose a renderer, then PLAY.";
inline constexpr std::string_view kImportedWithoutCinematics =
    "Your disc is imported (without the cinematics - FFmpeg was not installed). Choose a renderer, then PLAY.";
// Breaks its line with \r\n, where the other texts use a bare \n; code that splits or compares
// texts has to allow for both.
inline constexpr std::string_view kNotImported =
    "To play, select your own disc image: Morvath for PlayStation, NTSC-U (USA), QRZT-40815, dumped as BIN/CUE.\r\n"
    "Choose its .cue file, or drop it onto this window. See README.md for help.";

inline constexpr std::string_view kChooseTitle = "Select your Morvath (PlayStation, NTSC-U, QRZT-40815) .cue file";
inline constexpr std::string_view kCueFilter = "Disc image (*.cue)";
inline constexpr std::string_view kBinFilter = "Disc image track (*.bin)";
inline constexpr std::string_view kWrongFileType =
    "Choose the disc image's .cue file. Morvath needs a BIN/CUE dump of your own NTSC-U disc (ISO images lose the "
    "CD music).";
inline constexpr std::string_view kCheckingImage = "Checking your disc image...";
inline constexpr std::string_view kImporterCannotStart =
    "The bundled importer could not start. Extract the whole package to a folder you can write to, then try again.";
inline constexpr std::string_view kImportedSkippedCinematics =
    "Your disc is imported and the game is ready.\n\nThe cinematics were skipped because FFmpeg is not installed. To "
    "add them, install FFmpeg (see README.md) and choose RE-IMPORT DISC.";
// After a successful import, on a line of its own below the ready text.
inline constexpr std::string_view kImportReportNote =
    "What was imported, and what could not be, is listed in game/GameData/import-report.txt.";
// Ends in a space so that a reason can be appended without a separator.
inline constexpr std::string_view kImportFailedPrefix = "Import failed: ";
// The path is given relative to the launcher's folder and matches LauncherPaths::importLog.
inline constexpr std::string_view kImportDidNotFinish = "The import did not finish. See game/import.log for details.";
inline constexpr std::string_view kImportFailedCaption = "Disc import failed";
// Worded for a yes/no box: Yes has to mean both stopping the importer and closing the window.
inline constexpr std::string_view kImportRunning = "The disc import is still running. Stop it and close?";

inline constexpr std::string_view kGameCannotStart = "The game could not start. Make sure the whole package was extracted.";
inline constexpr std::string_view kPlaying = "Playing...";

// Followed by the path of what could not be opened.
inline constexpr std::string_view kReadmeCannotOpen =
    "README.md could not be opened: this desktop has no program set for it. Open it with any text viewer; "
    "it is here:\n";
// The closing line feed puts the appended path on a line of its own.
inline constexpr std::string_view kReadmeMissing = "README.md is missing; it belongs beside the launcher, here:\n";
inline constexpr std::string_view kFolderCannotOpen =
    "The folder could not be opened: this desktop has no file manager set for it. It is here:\n";

}  // namespace morvath::launcher::text
