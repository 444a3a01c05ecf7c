#pragma once
// Linux backend of the desktop shell: GTK 3 windows with WebKitGTK web views serving
// the embedded asset table under the "lavrinox" scheme.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell.h"

namespace lavrinox {

namespace gtk {

// What a build of the host adds to its windows; the shipped host adds nothing.
class Additions {
public:
  virtual ~Additions() = default;
  // More entries of the web processes' settings (a dictionary of variants).
  virtual void add_extension_settings(GVariantBuilder *settings) = 0;
  // The content security policy the program's pages are served with.
  virtual std::string page_policy(const std::string &policy) = 0;
  // A window and its view, before the view loads its first page.
  virtual void window_created(GtkWindow *window, WebKitWebView *view) = 0;
  // The folder, beside the program's own lib folder, holding the web extension it loads.
  virtual const char *extension_folder() const = 0;
};

} // namespace gtk

std::unique_ptr<ShellBackend> make_gtk_backend(std::shared_ptr<gtk::Additions> additions = nullptr);

} // namespace lavrinox
