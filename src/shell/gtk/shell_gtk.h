#pragma once
// Linux backend of the desktop shell: GTK 3 windows with WebKitGTK web views serving
// the embedded asset table under the "lavrinox" scheme.
#include <memory>

#include "shell.h"

namespace lavrinox {

std::unique_ptr<ShellBackend> make_gtk_backend();

}  // namespace lavrinox
