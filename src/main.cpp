// The desktop host's process entry.
#include "inicio.h"
#include "shell_gtk.h"

namespace lavrinox {
EmbeddedAssetTable embedded_asset_table();
}

namespace {

void app_main() {
    lavrinox::StartupPlatform platform;
    platform.backend = [] { return lavrinox::make_gtk_backend(); };
    platform.asset_table = lavrinox::embedded_asset_table;
    platform.current_exe = lavrinox::current_executable;
    lavrinox::start_application(platform);
}

}  // namespace

int main(int argc, char** argv) { return lavrinox::app_entry(argc, argv, app_main); }
