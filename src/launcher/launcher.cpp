/*
 * Runs the launcher's logic: importing a disc image, starting the game and reporting how each
 * ended. Both jobs are child processes held in importer_ and game_, and at most one of them runs
 * at a time. A regular tick() polls them; when one has ended, its handle is dropped, the controls
 * are worked out anew and the outcome is shown. Whether a disc counts as imported is read from the
 * disk each time. What the window is to show gathers in controls_ and goes out with publish().
 */
#include "launcher/launcher.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "launcher/failed_run_report.h"
#include "launcher/import_progress.h"
#include "launcher/launcher_config.h"
#include "launcher/launcher_texts.h"
#include "launcher/text_files.h"

namespace morvath::launcher {

namespace {

bool presentOnDisk(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Letter case does not matter, so "DISC.CUE" counts as ".cue". The lambda takes unsigned char
// because std::tolower is undefined for most negative values.
bool discImageExtension(const std::filesystem::path& image) {
    std::string extension = image.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".cue" || extension == ".bin";
}

}  // namespace

bool gameProgramPresent(const LauncherPaths& paths) { return presentOnDisk(paths.gameProgram()); }

// opener_ reads the member paths_, since the parameter has been moved from; paths_ must therefore
// be declared before opener_.
Launcher::Launcher(LauncherPaths paths, plat::ChildLauncher& children, LauncherShell& shell)
    : paths_(std::move(paths)), children_(children), shell_(shell), opener_(children, paths_.desktopOpener) {}

void Launcher::start() {
    controls_.renderer = readLauncherConfig(paths_.config());
    refreshControls();
    showIdleStatus();
    publish();
}

bool Launcher::isDiscImported() const { return presentOnDisk(paths_.readyMarker()) && presentOnDisk(paths_.discExecutable()); }

bool Launcher::hasCinematics() const { return presentOnDisk(paths_.introMovie()); }

// Works from the running children and the disk as they are now, so call it after a child is
// started or dropped and before publish().
void Launcher::refreshControls() {
    const bool busy = importing() || playing();
    const bool imported = isDiscImported();
    controls_.discEnabled = !busy;
    controls_.rendererEnabled = !busy;
    controls_.playEnabled = !busy && imported;
    controls_.discCaption = imported ? text::kReimportDisc : text::kSelectDisc;
}

void Launcher::showIdleStatus() {
    if (isDiscImported())
        setStatus(std::string(hasCinematics() ? text::kImportedReady : text::kImportedWithoutCinematics), 100);
    else
        setStatus(std::string(text::kNotImported), 0);
}

void Launcher::setStatus(std::string text, int progress) {
    controls_.statusText = std::move(text);
    controls_.progress = progress;
}

void Launcher::chooseDiscImage() {
    if (const std::optional<std::filesystem::path> image = shell_.chooseDiscImage()) importDisc(*image);
}

void Launcher::importDisc(const std::filesystem::path& image) {
    // A dropped image gets here without the disc button, so disabling that button is not enough.
    if (importing() || playing()) return;
    // Checked before anything is removed: a wrong file leaves the earlier import usable.
    if (!discImageExtension(image)) {
        shell_.message(MessageIcon::Warning, text::kCaption, text::kWrongFileType);
        return;
    }
    // A failed or cancelled import leaves the disc not imported; the last import's progress and
    // error must not be shown as this one's.
    removeQuietly(paths_.readyMarker());
    removeQuietly(paths_.importProgress());
    removeQuietly(paths_.importError());

    // Absolute, so that a name beginning with '-' cannot be taken for an option.
    std::error_code error;
    std::filesystem::path absoluteImage = std::filesystem::absolute(image, error);
    if (error) absoluteImage = image;

    const std::vector<std::string> arguments = {"-I", paths_.importScript().string(), "--disc", absoluteImage.string()};
    plat::ChildOptions options;
    options.logFile = paths_.importLog();
    options.inProgramFolder = true;
    // Its own group: stopping it also stops the converters it runs.
    options.ownProcessGroup = true;
    importer_ = children_.start(paths_.interpreter, arguments, options);
    refreshControls();
    if (!importer_) {
        publish();
        shell_.message(MessageIcon::Error, text::kCaption, text::kImporterCannotStart);
        return;
    }
    setStatus(std::string(text::kCheckingImage), 1);
    publish();
}

void Launcher::tick() {
    if (importing()) watchImport();
    if (playing()) watchGame();
    for (const std::filesystem::path& path : opener_.takeFailures()) cannotOpen(path);
}

void Launcher::watchImport() {
    // While the first line is incomplete there is nothing to show, and the status stays as it was.
    if (const std::optional<ImportProgress> progress = parseImportProgress(readFileBytes(paths_.importProgress()))) {
        setStatus(progress->text, progress->percent);
        publish();
    }
    if (!importer_->hasExited()) return;
    const std::optional<int> exitCode = importer_->exitCode();  // nothing when a signal ended it
    // Dropped before refreshControls(), which would otherwise still count the import as running
    // and keep the controls disabled.
    importer_.reset();
    refreshControls();

    // An importer ended by a signal has no exit code and so fails this test; exit code 0 without
    // the marker and the executable is a failure too.
    if (exitCode == 0 && isDiscImported()) {
        showIdleStatus();
        // Adds to the text showIdleStatus() has just set, so it must come after it.
        if (presentOnDisk(paths_.importReport()))
            setStatus(controls_.statusText + "\r\n" + std::string(text::kImportReportNote), controls_.progress);
        publish();
        if (!hasCinematics()) shell_.message(MessageIcon::Information, text::kCaption, text::kImportedSkippedCinematics);
        return;
    }
    std::string reason = decodeUtf8(readFileBytes(paths_.importError()));
    if (reason.empty()) reason = text::kImportDidNotFinish;
    setStatus(std::string(text::kImportFailedPrefix) + reason, 0);
    publish();
    shell_.message(MessageIcon::Error, text::kImportFailedCaption, controls_.statusText);
}

void Launcher::playGame() {
    if (!isDiscImported() || importing() || playing()) return;
    saveLauncherConfig();
    const std::vector<std::string> arguments = {"--renderer", std::string(rendererName(controls_.renderer))};
    plat::ChildOptions options;
    options.inProgramFolder = true;
    options.outlivesOwner = true;  // closing the launcher leaves the game running
    game_ = children_.start(paths_.gameProgram(), arguments, options);
    if (!game_) {
        shell_.message(MessageIcon::Error, text::kCaption, text::kGameCannotStart);
        return;
    }
    setStatus(std::string(text::kPlaying), 100);
    // game_ is set by now, so this disables the disc, renderer and play controls.
    refreshControls();
    publish();
    shell_.minimise();
}

void Launcher::watchGame() {
    if (!game_->hasExited()) return;
    const std::optional<int> exitCode = game_->exitCode();  // nothing when a signal ended it
    game_.reset();
    refreshControls();
    publish();
    // Brought back before the outcome is handled, as reportFailedRun() may ask a question.
    shell_.restoreToFront();
    if (exitCode == 0) {
        showIdleStatus();
        publish();
        return;
    }
    reportFailedRun();
}

// The status names the newest folder, or carries an empty name when there is none; the question is
// asked only with a folder to open.
void Launcher::reportFailedRun() {
    const std::optional<std::filesystem::path> newest = newestLogFolder(paths_.logs());
    const std::string name = newest ? newest->filename().string() : std::string();
    const bool crashed = newest && presentOnDisk(*newest / "crash.txt");
    setStatus(failedRunStatus(name), 100);
    publish();
    if (newest && shell_.askYesNo(MessageIcon::Warning, text::kCaption, failedRunQuestion(name, crashed)))
        openFolder(*newest);
}

void Launcher::selectRenderer(int index) {
    // -1, which a GTK combo box gives for no selection, becomes 0 like an index past the end.
    controls_.renderer = index >= 0 && index < kRendererCount ? index : 0;
    saveLauncherConfig();
}

void Launcher::saveLauncherConfig() { writeLauncherConfig(paths_.config(), controls_.renderer); }

void Launcher::openReadme() {
    if (!opener_.openFile(paths_.readme())) cannotOpen(paths_.readme());
}

void Launcher::openLogs() { openFolder(paths_.logs()); }

void Launcher::openFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    // Made on demand, so the logs can be opened before a first run has created them.
    std::filesystem::create_directories(folder, ignored);
    if (!opener_.openFolder(folder)) cannotOpen(folder);
}

// Serves both an opening refused at once and one handed back later by takeFailures() in tick().
// The reason follows what the path is now.
void Launcher::cannotOpen(const std::filesystem::path& path) {
    std::string_view reason = text::kReadmeCannotOpen;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) reason = text::kFolderCannotOpen;
    else if (!presentOnDisk(path)) reason = text::kReadmeMissing;
    shell_.message(MessageIcon::Error, text::kCaption, std::string(reason) + path.string());
}

// True lets the window close. A running game does not hold it back, as playGame() starts it to
// outlive the launcher.
bool Launcher::closeRequested() {
    if (!importing()) return true;
    if (!shell_.askYesNo(MessageIcon::Question, text::kCaption, text::kImportRunning)) return false;
    // The timer may have seen the importer end while the question was open.
    if (importing()) importer_->terminate(kImporterStopMilliseconds);
    importer_.reset();
    return true;
}

}  // namespace morvath::launcher
