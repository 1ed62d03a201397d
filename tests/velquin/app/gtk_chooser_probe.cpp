/*
 * Finds the file chooser that is on screen among the program's top-level windows and reads it
 * through GTK's C interface. Each public call looks the window up afresh, so no pointer to it is
 * kept between calls, and gives false or an empty result when there is none. Names come from the
 * model behind the chooser's first tree view. A caller waits until ChooserLists is true, reads the
 * filters or the proposed name, and cancels last, while the window can still be found.
 */
#include "gtk_chooser_probe.h"

#include <glib-object.h>

#include <algorithm>

extern "C" {
// The toolkit's calls this probe makes (its stable C interface, version 3).
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkContainer GtkContainer;
typedef struct _GtkTreeView GtkTreeView;
typedef struct _GtkTreeModel GtkTreeModel;
typedef struct _GtkFileChooser GtkFileChooser;
typedef struct _GtkFileFilter GtkFileFilter;
typedef struct _GtkDialog GtkDialog;
// The caller provides this struct and GTK writes into it, so its fields must match the toolkit's
// own layout in order and type.
typedef struct {
  gint stamp;
  gpointer user_data;
  gpointer user_data2;
  gpointer user_data3;
} GtkTreeIter;
typedef void (*GtkCallback)(GtkWidget*, gpointer);

GType gtk_container_get_type(void);
GType gtk_tree_view_get_type(void);
GType gtk_file_chooser_get_type(void);
GType gtk_dialog_get_type(void);
GList* gtk_window_list_toplevels(void);
gboolean gtk_widget_get_mapped(GtkWidget* widget);
void gtk_container_forall(GtkContainer* container, GtkCallback callback, gpointer data);
GtkTreeModel* gtk_tree_view_get_model(GtkTreeView* view);
gint gtk_tree_model_get_n_columns(GtkTreeModel* model);
GType gtk_tree_model_get_column_type(GtkTreeModel* model, gint column);
gboolean gtk_tree_model_get_iter_first(GtkTreeModel* model, GtkTreeIter* iter);
gboolean gtk_tree_model_iter_next(GtkTreeModel* model, GtkTreeIter* iter);
void gtk_tree_model_get_value(GtkTreeModel* model, GtkTreeIter* iter, gint column, GValue* value);
GSList* gtk_file_chooser_list_filters(GtkFileChooser* chooser);
void gtk_file_chooser_set_filter(GtkFileChooser* chooser, GtkFileFilter* filter);
const gchar* gtk_file_filter_get_name(GtkFileFilter* filter);
gchar* gtk_file_chooser_get_current_name(GtkFileChooser* chooser);
void gtk_dialog_response(GtkDialog* dialog, gint response);
}

namespace VQ::Test {
namespace {

constexpr gint kResponseCancel = -6;

bool Is(gpointer object, GType type) {
  return object && g_type_check_instance_is_a(static_cast<GTypeInstance*>(object), type);
}

// The mapped file chooser window, or null.
GtkWidget* ShownChooser() {
  // The list's cells belong to the caller but the windows do not, so only the list is freed and
  // the result is a borrowed pointer.
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = windows; w && !found; w = w->next) {
    auto* widget = static_cast<GtkWidget*>(w->data);
    // Both types are required because callers cast the result to GtkFileChooser and to GtkDialog.
    if (Is(widget, gtk_file_chooser_get_type()) && Is(widget, gtk_dialog_get_type()) &&
        gtk_widget_get_mapped(widget))
      found = widget;
  }
  g_list_free(windows);
  return found;
}

void FindTreeView(GtkWidget* widget, gpointer data) {
  auto** found = static_cast<GtkTreeView**>(data);
  // The container walk cannot be stopped early, so once a view is found the remaining visits
  // return here and the first match stands.
  if (*found) return;
  if (Is(widget, gtk_tree_view_get_type())) {
    *found = reinterpret_cast<GtkTreeView*>(widget);
    return;
  }
  // Unlike a foreach, forall also visits internal children, which is where a composite widget
  // keeps its parts.
  if (Is(widget, gtk_container_get_type()))
    gtk_container_forall(reinterpret_cast<GtkContainer*>(widget), FindTreeView, data);
}

// The names the chooser's file list shows, sorted.
std::vector<std::string> ListedNames(GtkWidget* chooser) {
  std::vector<std::string> names;
  GtkTreeView* view = nullptr;
  FindTreeView(chooser, &view);
  GtkTreeModel* model = view ? gtk_tree_view_get_model(view) : nullptr;
  if (!model) return names;
  gint column = -1;
  // Takes the first string column as the name: with column types integer, string, string it stops
  // at 1.
  for (gint c = 0; c < gtk_tree_model_get_n_columns(model) && column < 0; ++c) {
    if (gtk_tree_model_get_column_type(model, c) == G_TYPE_STRING) column = c;
  }
  if (column < 0) return names;
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter)) {
    // GTK initialises the value itself and needs it zeroed, so each row starts with a fresh one
    // and unsets it after the text is copied.
    GValue value = G_VALUE_INIT;
    gtk_tree_model_get_value(model, &iter, column, &value);
    if (const gchar* text = g_value_get_string(&value)) names.emplace_back(text);
    g_value_unset(&value);
  }
  // Byte order puts capitals first: Pano.VqP, TRIP2.VQ, trip.vq. Expected lists must be written
  // that way.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool ChooserLists(const std::string& name) {
  GtkWidget* chooser = ShownChooser();
  if (!chooser) return false;
  const std::vector<std::string> names = ListedNames(chooser);
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<ChooserFilter> ChooserFilters() {
  std::vector<ChooserFilter> out;
  GtkWidget* chooser = ShownChooser();
  if (!chooser) return out;
  auto* files = reinterpret_cast<GtkFileChooser*>(chooser);
  GSList* filters = gtk_file_chooser_list_filters(files);
  for (GSList* f = filters; f; f = f->next) {
    auto* filter = static_cast<GtkFileFilter*>(f->data);
    // The names are read right after this call, with no event loop turn between, so the list must
    // already be refiltered when it returns.
    gtk_file_chooser_set_filter(files, filter);
    const gchar* label = gtk_file_filter_get_name(filter);
    out.push_back({label ? label : "", ListedNames(chooser)});
  }
  g_slist_free(filters);
  return out;
}

std::string ChooserCurrentName() {
  GtkWidget* chooser = ShownChooser();
  if (!chooser) return std::string();
  gchar* name = gtk_file_chooser_get_current_name(reinterpret_cast<GtkFileChooser*>(chooser));
  const std::string out = name ? name : "";
  // The name is the caller's to free, and g_free accepts null.
  g_free(name);
  return out;
}

bool CancelChooser() {
  GtkWidget* chooser = ShownChooser();
  if (!chooser) return false;
  gtk_dialog_response(reinterpret_cast<GtkDialog*>(chooser), kResponseCancel);
  return true;
}

}  // namespace VQ::Test
