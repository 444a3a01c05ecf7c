#include "inicio.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugins/arquivos.h"
#include "plugins/dialogo.h"

namespace lavrinox {
namespace {

struct ContextThread {
    const StartupPlatform* platform;
    EmbeddedAssetTable table;
    std::optional<AppContext> result;
};

void report_panic(const char* thread, const char* message) {
    std::fprintf(stderr, "thread '%s' panicked: %s\n", thread, message);
    std::fflush(stderr);
}

void* context_thread_body(void* arg) {
    auto* job = static_cast<ContextThread*>(arg);
    pthread_setname_np(pthread_self(), kContextThreadName);
    try {
        job->result.emplace(context_thread_main(*job->platform, job->table));
    } catch (const std::exception& e) {
        report_panic(kContextThreadName, e.what());
    } catch (...) {
        report_panic(kContextThreadName, "erro desconhecido");
    }
    return nullptr;
}

void stack_overflow_handler(int signal, siginfo_t*, void*) {
    constexpr char kMessage[] = "\nthread 'main' has overflowed its stack\n";
    [[maybe_unused]] auto n = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void install_stack_overflow_handler() {
    constexpr std::size_t kGuarantee = 20480;
    static std::uint8_t alt_stack[kGuarantee + 65536];
    stack_t ss{};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa{};
    sa.sa_sigaction = stack_overflow_handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(SIGSEGV, &sa, nullptr);
    sigaction(SIGBUS, &sa, nullptr);
}

}  // namespace

AppContext context_thread_main(const StartupPlatform& platform, EmbeddedAssetTable table) {
    return platform.build_context(table);
}

AppContext build_context_on_thread(const StartupPlatform& platform, EmbeddedAssetTable table) {
    ContextThread job{&platform, table, std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStackBytes);
    pthread_t thread;
    const int err = platform.create_thread(&thread, &attr, context_thread_body, &job);
    pthread_attr_destroy(&attr);
    if (err != 0) throw Panic(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err));
    pthread_join(thread, nullptr);
    if (!job.result) {
        std::fprintf(stderr, "a criação do contexto gerado do aplicativo entrou em pânico\n");
        std::fflush(stderr);
        std::exit(101);
    }
    return std::move(*job.result);
}

void apply_fixed_runtime_rule(const AppConfig& config,
                              const std::function<std::optional<std::filesystem::path>()>& current_exe) {
    if (!config.fixedWebviewRuntimePath) return;
    const auto exe = current_exe ? current_exe() : std::nullopt;
    if (!exe || !exe->has_parent_path()) return;
    const auto folder = exe->parent_path() / *config.fixedWebviewRuntimePath;
    setenv("WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.c_str(), 1);
}

void start_application(const StartupPlatform& platform) {
    ShellBuilder builder;
    builder.add_plugin(std::make_unique<DialogPlugin>());
    builder.add_plugin(std::make_unique<FsPlugin>());

    AppContext context = build_context_on_thread(platform, platform.asset_table());

    apply_fixed_runtime_rule(context.config, platform.current_exe);
    auto backend = platform.backend();
    BuildOutcome built = backend->build(std::move(builder), std::move(context));
    if (!built.app) throw Panic("erro ao iniciar o aplicativo Lavrinox: " + built.error);
    std::exit(built.app->run());
}

int app_entry(int, char**, const std::function<void()>& app_main) {
    install_stack_overflow_handler();
    prctl(PR_SET_NAME, "main", 0, 0, 0);
    try {
        app_main();
        return 0;
    } catch (const std::exception& e) {
        report_panic("main", e.what());
    } catch (...) {
        report_panic("main", "erro desconhecido");
    }
    return 101;
}

std::optional<std::filesystem::path> current_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return path;
}

}  // namespace lavrinox
