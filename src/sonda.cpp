// Test and benchmark build of the host: the same start-up and shell, plus a probe that
// runs a script in the loaded page or reports when the page's first script ran.
#include <cstring>
#include <iostream>

#include "inicio.h"
#include "shell_gtk.h"

namespace lavrinox {
EmbeddedAssetTable embedded_asset_table();
}

int main(int argc, char** argv) {
    lavrinox::GtkProbe probe;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--avaliar") == 0 && i + 1 < argc) {
            probe.evaluate = argv[++i];
        } else if (std::strcmp(argv[i], "--script-inicial") == 0 && i + 1 < argc) {
            probe.start_script = argv[++i];
        } else if (std::strcmp(argv[i], "--primeiro-script") == 0) {
            probe.report_first_script = true;
        } else {
            std::cerr << "uso: lavrinox-sonda [--avaliar CORPO_DE_FUNCAO_ASSINCRONA] [--script-inicial JS] [--primeiro-script]\n";
            return 2;
        }
    }
    return lavrinox::app_entry(argc, argv, [&] {
        lavrinox::StartupPlatform platform;
        platform.backend = [&] { return lavrinox::make_gtk_backend(probe); };
        platform.asset_table = lavrinox::embedded_asset_table;
        platform.current_exe = lavrinox::current_executable;
        lavrinox::start_application(platform);
    });
}
