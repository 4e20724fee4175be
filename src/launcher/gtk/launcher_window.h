#pragma once
// The launcher's window on GTK 3: the painted texts, the controls at their places, the file
// chooser, drag and drop, message boxes, the close question and the watchers' timer. It shows
// what the Launcher decides and passes the player's actions to it; it decides nothing itself.

#include <gtk/gtk.h>

#include "launcher/launcher.h"
#include "launcher/launcher_shell.h"

namespace morvath::launcher {

class GtkLauncherWindow final : public LauncherShell {
public:
    GtkLauncherWindow();
    ~GtkLauncherWindow() override;
    GtkLauncherWindow(const GtkLauncherWindow&) = delete;
    GtkLauncherWindow& operator=(const GtkLauncherWindow&) = delete;

    // Connects the window to the logic, shows it and starts the timer. The window ends the GTK
    // main loop when it is destroyed.
    void open(Launcher& launcher);

    void showControls(const LauncherControls& controls) override;
    void message(MessageIcon icon, std::string_view caption, std::string_view text) override;
    bool askYesNo(MessageIcon icon, std::string_view caption, std::string_view text) override;
    std::optional<std::filesystem::path> chooseDiscImage() override;
    void minimise() override;
    void restoreToFront() override;

    // A message box without an owner window, for the start-up failure.
    static void errorWithoutOwner(std::string_view caption, std::string_view text);

private:
    void placeControls(int width, int height);
    void paint(cairo_t* cr, int width, int height);

    static gboolean onDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
    static void onAreaAllocated(GtkWidget* widget, GdkRectangle* allocation, gpointer self);
    static void onButton(GtkButton* button, gpointer self);
    static void onRendererChanged(GtkComboBox* box, gpointer self);
    static void onDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                       guint info, guint time, gpointer self);
    static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void onDestroy(GtkWidget* widget, gpointer self);
    static gboolean onTimer(gpointer self);

    Launcher* launcher_ = nullptr;
    GtkWidget* window_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkWidget* fixed_ = nullptr;
    GtkWidget* discButton_ = nullptr;
    GtkWidget* rendererBox_ = nullptr;
    GtkWidget* playButton_ = nullptr;
    GtkWidget* openLogsButton_ = nullptr;
    GtkWidget* readmeButton_ = nullptr;
    GtkWidget* progressBar_ = nullptr;
    GtkWidget* statusScroller_ = nullptr;
    GtkWidget* statusView_ = nullptr;
    guint timer_ = 0;
    int placedWidth_ = -1;
    int placedHeight_ = -1;
    bool settingRenderer_ = false;
    bool shown_ = false;
    LauncherControls shownControls_;
};

}  // namespace morvath::launcher
