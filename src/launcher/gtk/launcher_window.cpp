/*
 * Puts the launcher's window on screen with GTK 3 and links it to a Launcher in both directions.
 * The constructor builds the widgets; open() connects the signals, starts the launcher and the
 * timer and shows the window. From then on GTK calls the static handlers, which get the window
 * back from their self pointer and pass the action on. The other way round, showControls() brings
 * the widgets in line with the launcher's state. Closing goes through onDelete and then onDestroy,
 * which ends the main loop.
 */
#include "launcher/gtk/launcher_window.h"

#include <string>

#include "launcher/launcher_layout.h"
#include "launcher/launcher_texts.h"

namespace morvath::launcher {

namespace {

struct Rgb {
    double r, g, b;
};
// Turns 0-255 channels into cairo's 0-1 range: the 238 in kTitleColour becomes 238 / 255 = 0.933.
constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// kStyle repeats this colour and the body size; change them together, or the status box stands out
// from the painted background.
constexpr Rgb kBackground = rgb(10, 16, 13);
constexpr Rgb kTitleColour = rgb(65, 238, 95);
constexpr Rgb kSubtitleColour = rgb(184, 207, 187);
constexpr Rgb kRequirementColour = rgb(120, 150, 125);

// Segoe UI where it is installed, else the desktop's usual sans-serif faces.
constexpr const char* kFontFamilies = "Segoe UI, DejaVu Sans, Noto Sans, sans-serif";
constexpr int kBodyPixels = 17;
constexpr int kSmallPixels = 14;
constexpr int kTitlePixels = 28;

// The provider is installed for the whole screen, so every selector starts from the class the
// constructor gives this window.
constexpr const char* kStyle =
    "window.morvath-launcher { background-color: rgb(10, 16, 13); }\n"
    ".morvath-launcher button, .morvath-launcher combobox, .morvath-launcher textview {\n"
    "  font-family: \"Segoe UI\", \"DejaVu Sans\", \"Noto Sans\", sans-serif; font-size: 17px; }\n"
    ".morvath-launcher textview, .morvath-launcher textview text, .morvath-launcher scrolledwindow {\n"
    "  background-color: rgb(10, 16, 13); color: rgb(170, 224, 180); }\n"
    ".morvath-launcher progressbar trough { min-height: 16px; }\n"
    ".morvath-launcher progressbar progress { min-height: 16px; background-color: rgb(6, 176, 37);\n"
    "  border-color: rgb(6, 176, 37); }\n";

// GTK wants zero-terminated strings, which a string_view does not promise.
std::string owned(std::string_view text) { return std::string(text); }

// Paints one text into its rectangle. Without wrap no width is set, so a long text runs on and is
// cut off at the clip; with wrap it breaks at words, or inside a word too long for a line.
void paintText(cairo_t* cr, const ControlRect& rect, std::string_view text, int pixels, bool bold, const Rgb& colour,
               bool wrap) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(kFontFamilies);
    // An absolute size is in device units times PANGO_SCALE, so the desktop's font resolution does
    // not change it: 17 becomes 17 * 1024 = 17408.
    pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    if (wrap) {
        pango_layout_set_width(layout, rect.width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    // A clip can only shrink, so save and restore keep this one from cutting the next text.
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_move_to(cr, rect.x, rect.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    pango_font_description_free(font);
    g_object_unref(layout);
}

GtkMessageType messageType(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error: return GTK_MESSAGE_ERROR;
        case MessageIcon::Warning: return GTK_MESSAGE_WARNING;
        case MessageIcon::Information: return GTK_MESSAGE_INFO;
        case MessageIcon::Question: return GTK_MESSAGE_QUESTION;
    }
    return GTK_MESSAGE_OTHER;
}

// Shows one message box and waits for its answer. gtk_dialog_run turns a main loop of its own, so
// timer ticks can arrive while a box opened from a button is up; callers must expect the
// launcher's state to have moved on.
gint runMessage(GtkWindow* owner, MessageIcon icon, GtkButtonsType buttons, std::string_view caption,
                std::string_view text) {
    const std::string body = owned(text);
    const GtkDialogFlags flags = owner != nullptr
                                     ? static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT)
                                     : GTK_DIALOG_MODAL;
    // The text goes in through "%s", so a percent sign in a path or error is not taken for a
    // format.
    GtkWidget* dialog = gtk_message_dialog_new(owner, flags, messageType(icon), buttons, "%s", body.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), owned(caption).c_str());
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response;
}

// Moves a control already in the GtkFixed and requests its size; -1 asks for the control's natural
// height.
void place(GtkWidget* fixed, GtkWidget* control, const ControlRect& rect, bool keepHeight = false) {
    gtk_fixed_move(GTK_FIXED(fixed), control, rect.x, rect.y);
    gtk_widget_set_size_request(control, rect.width, keepHeight ? -1 : rect.height);
}

GtkWidget* button(std::string_view label) { return gtk_button_new_with_label(owned(label).c_str()); }

}  // namespace

// Builds the tree: the window holds an overlay, the overlay a drawing area with the GtkFixed over
// it. No signal is connected here and nothing is shown, so no handler can run before open() has
// set launcher_.
GtkLauncherWindow::GtkLauncherWindow() {
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(style),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_style_context_add_class(gtk_widget_get_style_context(window_), "morvath-launcher");
    gtk_window_set_title(GTK_WINDOW(window_), owned(text::kWindowTitle).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), kStartWidth, kStartHeight);
    GdkGeometry limits{};
    limits.min_width = kMinimumWidth;
    limits.min_height = kMinimumHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_icon_name(GTK_WINDOW(window_), "applications-games");

    // The painted area decides the window's size; the controls lie over it at fixed places.
    GtkWidget* overlay = gtk_overlay_new();
    area_ = gtk_drawing_area_new();
    fixed_ = gtk_fixed_new();
    gtk_widget_set_halign(fixed_, GTK_ALIGN_FILL);
    gtk_widget_set_valign(fixed_, GTK_ALIGN_FILL);
    gtk_container_add(GTK_CONTAINER(overlay), area_);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), fixed_);
    gtk_container_add(GTK_CONTAINER(window_), overlay);

    discButton_ = button(text::kSelectDisc);
    rendererBox_ = gtk_combo_box_text_new();
    // An item's position is the renderer index that showControls() sets and onRendererChanged()
    // reports, so the order here carries meaning.
    for (std::string_view item : text::kRendererItems)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(rendererBox_), owned(item).c_str());
    playButton_ = button(text::kPlay);
    openLogsButton_ = button(text::kOpenLogs);
    readmeButton_ = button(text::kReadme);
    progressBar_ = gtk_progress_bar_new();
    statusView_ = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(statusView_), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(statusView_), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(statusView_), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(statusView_), 4);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(statusView_), 4);
    gtk_drag_dest_unset(statusView_);  // a dropped image goes to the window, not into the text
    statusScroller_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(statusScroller_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(statusScroller_), statusView_);
    for (GtkWidget* control : {discButton_, rendererBox_, playButton_, openLogsButton_, readmeButton_, progressBar_,
                               statusScroller_})
        gtk_fixed_put(GTK_FIXED(fixed_), control, 0, 0);
    // A widget must be able to be the default before the window accepts it; Enter then presses
    // Play.
    gtk_widget_set_can_default(playButton_, TRUE);
    gtk_window_set_default(GTK_WINDOW(window_), playButton_);
}

GtkLauncherWindow::~GtkLauncherWindow() {
    if (timer_ != 0) g_source_remove(timer_);
    // onDestroy clears window_, so a window already closed is not destroyed again.
    if (window_ != nullptr) gtk_widget_destroy(window_);
}

// The launcher is kept as a plain pointer for the handlers, so it must outlive the window. It is
// set first, before any handler can fire.
void GtkLauncherWindow::open(Launcher& launcher) {
    launcher_ = &launcher;
    g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(onAreaAllocated), this);
    for (GtkWidget* control : {discButton_, playButton_, openLogsButton_, readmeButton_})
        g_signal_connect(control, "clicked", G_CALLBACK(onButton), this);
    g_signal_connect(rendererBox_, "changed", G_CALLBACK(onRendererChanged), this);

    static const GtkTargetEntry kUris[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    // With GTK_DEST_DEFAULT_ALL GTK itself accepts the drag, fetches the data and finishes the
    // drop, so onDrop has no gtk_drag_finish to call.
    gtk_drag_dest_set(window_, GTK_DEST_DEFAULT_ALL, kUris, 1, GDK_ACTION_COPY);
    g_signal_connect(window_, "drag-data-received", G_CALLBACK(onDrop), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);

    // The controls get their places before the first frame; a first allocation of this same size
    // then changes nothing.
    placeControls(kStartWidth, kStartHeight);
    launcher.start();
    timer_ = g_timeout_add(kWatchPeriodMilliseconds, onTimer, this);
    gtk_widget_show_all(window_);
}

// The first call sets everything, as there is no earlier state to compare with; later ones compare
// with shownControls_. An import publishes on its ticks, and refilling an unchanged text would
// lose the player's selection.
void GtkLauncherWindow::showControls(const LauncherControls& controls) {
    const bool all = !shown_;
    shown_ = true;
    LauncherControls& was = shownControls_;
    if (all || controls.discCaption != was.discCaption)
        gtk_button_set_label(GTK_BUTTON(discButton_), controls.discCaption.c_str());
    gtk_widget_set_sensitive(discButton_, controls.discEnabled);
    gtk_widget_set_sensitive(rendererBox_, controls.rendererEnabled);
    gtk_widget_set_sensitive(playButton_, controls.playEnabled);
    if (all || controls.renderer != was.renderer) {
        // gtk_combo_box_set_active emits "changed" at once. The flag makes onRendererChanged
        // ignore it, or showing the state would count as a choice and save the configuration.
        settingRenderer_ = true;
        gtk_combo_box_set_active(GTK_COMBO_BOX(rendererBox_), controls.renderer);
        settingRenderer_ = false;
    }
    if (all || controls.statusText != was.statusText) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(statusView_));
        gtk_text_buffer_set_text(buffer, controls.statusText.data(), static_cast<gint>(controls.statusText.size()));
    }
    if (all || controls.progress != was.progress)
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progressBar_), controls.progress / 100.0);
    was = controls;
}

void GtkLauncherWindow::message(MessageIcon icon, std::string_view caption, std::string_view text) {
    runMessage(GTK_WINDOW(window_), icon, GTK_BUTTONS_OK, caption, text);
}

bool GtkLauncherWindow::askYesNo(MessageIcon icon, std::string_view caption, std::string_view text) {
    // A box closed without an answer returns another response and counts as no.
    return runMessage(GTK_WINDOW(window_), icon, GTK_BUTTONS_YES_NO, caption, text) == GTK_RESPONSE_YES;
}

void GtkLauncherWindow::errorWithoutOwner(std::string_view caption, std::string_view text) {
    runMessage(nullptr, MessageIcon::Error, GTK_BUTTONS_OK, caption, text);
}

// Gives nothing when the player cancels or the choice has no local file name.
std::optional<std::filesystem::path> GtkLauncherWindow::chooseDiscImage() {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(owned(text::kChooseTitle).c_str(), GTK_WINDOW(window_),
                                    GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    struct Filter {
        std::string_view name;
        const char* pattern;  // either letter case, as the desktop's own file names come
    } filters[] = {{text::kCueFilter, "*.[cC][uU][eE]"}, {text::kBinFilter, "*.[bB][iI][nN]"}};
    for (const Filter& f : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, owned(f.name).c_str());
        gtk_file_filter_add_pattern(filter, f.pattern);
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    std::optional<std::filesystem::path> chosen;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            chosen = std::filesystem::path(name);
            g_free(name);
        }
    }
    // A GtkFileChooserNative is a plain object, not a widget, so it is released by unref and not
    // by gtk_widget_destroy.
    g_object_unref(chooser);
    return chosen;
}

void GtkLauncherWindow::minimise() { gtk_window_iconify(GTK_WINDOW(window_)); }

void GtkLauncherWindow::restoreToFront() {
    gtk_window_deiconify(GTK_WINDOW(window_));
    gtk_window_present(GTK_WINDOW(window_));
}

// Called from open() and on each allocation of the area. The same size returns at once, so a
// repeated allocation moves nothing; the placed size starts at -1, so the first call goes through.
void GtkLauncherWindow::placeControls(int width, int height) {
    if (width == placedWidth_ && height == placedHeight_) return;
    placedWidth_ = width;
    placedHeight_ = height;
    const LauncherLayout layout = layoutFor(width, height);
    place(fixed_, discButton_, layout.discButton);
    // The rectangle's height is that of the open list; the closed box keeps its own height.
    place(fixed_, rendererBox_, layout.rendererBox, true);
    place(fixed_, playButton_, layout.playButton);
    place(fixed_, openLogsButton_, layout.openLogsButton);
    place(fixed_, readmeButton_, layout.readmeButton);
    place(fixed_, progressBar_, layout.progressBar);
    place(fixed_, statusScroller_, layout.statusBox);
    gtk_widget_queue_draw(area_);
}

// Uses the same layoutFor() as placeControls(), so for one size the texts and the controls fit
// together. The background comes first, as it covers the whole area.
void GtkLauncherWindow::paint(cairo_t* cr, int width, int height) {
    cairo_set_source_rgb(cr, kBackground.r, kBackground.g, kBackground.b);
    cairo_paint(cr);
    const LauncherLayout layout = layoutFor(width, height);
    paintText(cr, layout.title, text::kTitle, kTitlePixels, true, kTitleColour, false);
    paintText(cr, layout.subtitle, text::kSubtitle, kBodyPixels, false, kSubtitleColour, false);
    paintText(cr, layout.requirement, text::kRequirement, kSmallPixels, false, kRequirementColour, true);
    paintText(cr, layout.footer, text::kFooter, kSmallPixels, false, kRequirementColour, false);
}

gboolean GtkLauncherWindow::onDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    static_cast<GtkLauncherWindow*>(self)->paint(cr, gtk_widget_get_allocated_width(widget),
                                                 gtk_widget_get_allocated_height(widget));
    return FALSE;
}

void GtkLauncherWindow::onAreaAllocated(GtkWidget*, GdkRectangle* allocation, gpointer self) {
    static_cast<GtkLauncherWindow*>(self)->placeControls(allocation->width, allocation->height);
}

void GtkLauncherWindow::onButton(GtkButton* clicked, gpointer self) {
    auto* window = static_cast<GtkLauncherWindow*>(self);
    GtkWidget* widget = GTK_WIDGET(clicked);
    if (widget == window->discButton_) window->launcher_->chooseDiscImage();
    else if (widget == window->playButton_) window->launcher_->playGame();
    else if (widget == window->readmeButton_) window->launcher_->openReadme();
    else if (widget == window->openLogsButton_) window->launcher_->openLogs();
}

void GtkLauncherWindow::onRendererChanged(GtkComboBox* box, gpointer self) {
    auto* window = static_cast<GtkLauncherWindow*>(self);
    if (window->settingRenderer_) return;
    const int index = gtk_combo_box_get_active(box);
    // Keeps the record in step with the box, so the next showControls() does not set the same
    // choice again.
    window->shownControls_.renderer = index;
    window->launcher_->selectRenderer(index);
}

namespace {
// Carries one dropped image from the drop to the idle call, which owns and deletes it.
struct DroppedImage {
    Launcher* launcher;
    std::filesystem::path image;
};
}  // namespace

// Takes the first URI and turns it into a path; an empty list, or a URI that is no local file,
// ends here without a word.
void GtkLauncherWindow::onDrop(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                               gpointer self) {
    auto* window = static_cast<GtkLauncherWindow*>(self);
    gchar** uris = gtk_selection_data_get_uris(data);
    if (uris == nullptr) return;
    // Only the first of several dropped files is imported, once the drop itself has finished
    // (the import may show a message box).
    gchar* name = uris[0] != nullptr ? g_filename_from_uri(uris[0], nullptr, nullptr) : nullptr;
    g_strfreev(uris);
    if (name == nullptr) return;
    auto* dropped = new DroppedImage{window->launcher_, std::filesystem::path(name)};
    g_free(name);
    // The callback runs once, as it returns G_SOURCE_REMOVE; GLib then calls the last argument to
    // delete the DroppedImage.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer pending) -> gboolean {
            auto* drop = static_cast<DroppedImage*>(pending);
            drop->launcher->importDisc(drop->image);
            return G_SOURCE_REMOVE;
        },
        dropped, [](gpointer pending) { delete static_cast<DroppedImage*>(pending); });
}

// The answer is turned round: TRUE tells GTK to stop the delete, so a launcher that agrees to
// close gives FALSE and GTK destroys the window.
gboolean GtkLauncherWindow::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    return static_cast<GtkLauncherWindow*>(self)->launcher_->closeRequested() ? FALSE : TRUE;
}

// The timer goes first, so no tick() reaches a window that is gone. Clearing timer_ and window_
// leaves the destructor nothing to undo.
void GtkLauncherWindow::onDestroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<GtkLauncherWindow*>(self);
    if (window->timer_ != 0) g_source_remove(window->timer_);
    window->timer_ = 0;
    window->window_ = nullptr;
    gtk_main_quit();
}

gboolean GtkLauncherWindow::onTimer(gpointer self) {
    static_cast<GtkLauncherWindow*>(self)->launcher_->tick();
    // Any other answer than G_SOURCE_CONTINUE would end the timer after one tick.
    return G_SOURCE_CONTINUE;
}

}  // namespace morvath::launcher
