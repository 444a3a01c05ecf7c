#pragma once
// Linux backend of the desktop shell: GTK 3 windows with WebKitGTK web views serving
// the embedded asset table under the "lavrinox" scheme.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell.h"

namespace lavrinox {

// Test and benchmark builds only: a script run in the page once it has loaded, and a
// report of the moment the page's first script ran.
struct GtkProbe {
    std::optional<std::string> evaluate;      // body of an async function; its result is printed
    std::optional<std::string> start_script;  // run in our pages before their own scripts
    bool report_first_script = false;
};

std::unique_ptr<ShellBackend> make_gtk_backend(std::optional<GtkProbe> probe = std::nullopt);

}  // namespace lavrinox
