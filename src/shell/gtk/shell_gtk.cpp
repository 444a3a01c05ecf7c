#include "shell_gtk.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "downloads.h"
#include "ponte.h"

namespace lavrinox {
namespace {

constexpr const char* kScheme = "lavrinox";
constexpr const char* kOrigin = "lavrinox://localhost";
constexpr const char* kHandler = "lavrinox";

// Start script of the bridge: the key stays inside the closure and is never exposed.
std::string bridge_script(const std::string& key) {
    return "(() => {\n"
           "  const key = " + nlohmann::json(key).dump() + ";\n"
           "  const post = (message) => window.webkit.messageHandlers." + std::string(kHandler) +
           ".postMessage(message);\n"
           "  Object.defineProperty(window, '__LAVRINOX__', { value: Object.freeze({\n"
           "    invoke: (command, args) => post({ key, command, args: args ?? {} }).then((r) =>\n"
           "      r.ok ? r.value : Promise.reject(new Error(r.error))),\n"
           "  }) });\n"
           "})();\n";
}

// A modal native message box; the button the user chose.
int run_message_dialog(GtkWindow* parent, bool confirm, const std::string& title, const std::string& text) {
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                               confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    const int answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return answer;
}

class GtkApp;

struct WindowState {
    GtkApp* app;
    WindowConfig config;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
};

class GtkApp final : public ShellApp, public ShellHost {
public:
    GtkApp(ShellBuilder builder, AppContext context, std::optional<GtkProbe> probe)
        : builder_(std::move(builder)),
          context_(std::move(context)),
          probe_(std::move(probe)),
          bridge_(builder_.invoke_key(), context_, builder_.plugins(), *this, [this] { return title(); }),
          started_(std::chrono::steady_clock::now()) {}

    int run() override {
        create_web_context();
        for (const auto& config : context_.config.windowConfigs)
            if (config.create) create_window(config);
        gtk_main();
        return exit_code_;
    }

    void show_message(std::string_view title, std::string_view text) override {
        run_message_dialog(parent(), false, std::string(title), std::string(text));
    }

private:
    GtkWindow* parent() { return windows_.empty() ? nullptr : GTK_WINDOW(windows_.front()->window); }

    std::string title() {
        return windows_.empty() ? std::string() : gtk_window_get_title(GTK_WINDOW(windows_.front()->window));
    }

    void quit(int code) {
        exit_code_ = code;
        gtk_main_quit();
    }

    void create_web_context() {
        const auto id = context_.config.bundleIdentifier;
        const auto data = std::filesystem::path(g_get_user_data_dir()) / id;
        const auto cache = std::filesystem::path(g_get_user_cache_dir()) / id;
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        web_context_ = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);
        webkit_web_context_register_uri_scheme(web_context_, kScheme, &GtkApp::on_scheme_request, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
        webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
        g_signal_connect(web_context_, "download-started", G_CALLBACK(&GtkApp::on_download_started), this);
    }

    static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
        g_signal_connect(download, "decide-destination", G_CALLBACK(&GtkApp::on_decide_destination), data);
        g_signal_connect(download, "failed", G_CALLBACK(&GtkApp::on_download_failed), data);
    }

    // Saved straight into the user's download folder, never over an existing file.
    static gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer data) {
        auto* self = static_cast<GtkApp*>(data);
        const auto folder = download_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir());
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const auto destination = download_destination(folder, suggested ? suggested : "", [](const auto& path) {
            std::error_code e;
            return std::filesystem::exists(std::filesystem::symlink_status(path, e));
        });
        char* uri = destination ? g_filename_to_uri(destination->c_str(), nullptr, nullptr) : nullptr;
        if (!uri) {
            webkit_download_cancel(download);
            self->show_download_failure(suggested);
            return TRUE;
        }
        webkit_download_set_allow_overwrite(download, FALSE);
        webkit_download_set_destination(download, uri);
        g_free(uri);
        return TRUE;
    }

    static void on_download_failed(WebKitDownload* download, GError* error, gpointer data) {
        if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
        const char* destination = webkit_download_get_destination(download);
        char* path = destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr;
        const std::string name = path ? std::filesystem::path(path).filename().string() : std::string();
        g_free(path);
        static_cast<GtkApp*>(data)->show_download_failure(name.c_str());
    }

    void show_download_failure(const char* name) {
        const std::string text = std::string("Não foi possível salvar o arquivo") +
                                 (name && *name ? std::string(" “") + name + "”" : std::string()) +
                                 " na pasta de downloads.";
        run_message_dialog(parent(), false, context_.config.appName, text);
    }

    void create_window(const WindowConfig& config) {
        auto state = std::make_unique<WindowState>(WindowState{this, config});
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        state->window = window;
        gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
        gtk_window_set_role(GTK_WINDOW(window), config.label.c_str());
        gtk_widget_set_name(window, config.label.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(config.width),
                                    static_cast<int>(config.height));
        gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
        gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), config.skipTaskbar);
        gtk_window_set_keep_above(GTK_WINDOW(window), config.alwaysOnTop);
        if (config.minWidth && config.minHeight) {
            GdkGeometry hints{};
            hints.min_width = static_cast<int>(*config.minWidth);
            hints.min_height = static_cast<int>(*config.minHeight);
            gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
        }
        set_icon(window);

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        const char* allow[] = {"lavrinox://localhost/*", nullptr};
        WebKitUserScript* script = webkit_user_script_new(
            bridge_script(builder_.invoke_key()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
        g_signal_connect(content, "script-message-with-reply-received::lavrinox", G_CALLBACK(&GtkApp::on_bridge_message),
                         state.get());
        webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, nullptr);
        if (probe_ && probe_->report_first_script) add_first_script_probe(content);
        if (probe_ && probe_->start_script) {
            WebKitUserScript* start = webkit_user_script_new(probe_->start_script->c_str(),
                                                             WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
            webkit_user_content_manager_add_script(content, start);
            webkit_user_script_unref(start);
        }

        state->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                                   "user-content-manager", content, nullptr));
        WebKitSettings* settings = webkit_web_view_get_settings(state->view);
        webkit_settings_set_enable_javascript(settings, !config.javascriptDisabled);
        webkit_settings_set_enable_developer_extras(settings, config.devtools);
        g_signal_connect(state->view, "script-dialog", G_CALLBACK(&GtkApp::on_script_dialog), state.get());
        g_signal_connect(state->view, "web-process-terminated", G_CALLBACK(&GtkApp::on_web_process_terminated),
                         state.get());
        g_signal_connect(state->view, "load-changed", G_CALLBACK(&GtkApp::on_load_changed), state.get());
        g_signal_connect(window, "destroy", G_CALLBACK(&GtkApp::on_destroy), state.get());

        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(state->view));
        webkit_web_view_load_uri(state->view, (std::string(kOrigin) + "/" + config.url).c_str());
        if (config.visible) gtk_widget_show_all(window);
        if (config.maximized) gtk_window_maximize(GTK_WINDOW(window));
        if (config.focus) gtk_window_present(GTK_WINDOW(window));
        windows_.push_back(std::move(state));
    }

    void set_icon(GtkWidget* window) {
        const auto& icon = context_.defaultWindowIcon;
        if (!icon.rgba) return;
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba->data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                     static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                     static_cast<int>(icon.width * 4), nullptr, nullptr);
        gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
        g_object_unref(pixbuf);
    }

    void add_first_script_probe(WebKitUserContentManager* content) {
        WebKitUserScript* script = webkit_user_script_new(
            "window.webkit.messageHandlers.sonda.postMessage(performance.now());", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
        g_signal_connect(content, "script-message-received::sonda", G_CALLBACK(&GtkApp::on_first_script), this);
        webkit_user_content_manager_register_script_message_handler(content, "sonda");
    }

    static void on_first_script(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
        auto* self = static_cast<GtkApp*>(data);
        const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - self->started_);
        std::printf("primeiro-script %.1f\n", elapsed.count());
        std::fflush(stdout);
        if (!self->probe_->evaluate) self->quit(0);
    }

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<GtkApp*>(data);
        std::string path = webkit_uri_scheme_request_get_path(request);
        if (!path.empty() && path.front() == '/') path.erase(0, 1);
        auto asset = serve_path(self->context_.assets, path);
        if (!asset) {
            std::cerr << "erro: o recurso \"" << path << "\" e a página index.html não puderam ser lidos da tabela "
                      << "embutida\n";
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "recurso não encontrado");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            self->quit(1);
            return;
        }
        auto* body = new std::vector<std::uint8_t>(std::move(asset->body));
        GInputStream* stream = g_memory_input_stream_new_from_data(
            body->data(), static_cast<gssize>(body->size()), [](gpointer) {});
        g_object_set_data_full(G_OBJECT(stream), "corpo", body,
                               [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); });
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body->size()));
        webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
        webkit_uri_scheme_response_set_status(response, 200, nullptr);
        // Scripts are loaded with crossorigin; the page's own origin must be allowed explicitly.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", kOrigin);
        soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
    }

    static gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer data) {
        auto* state = static_cast<WindowState*>(data);
        BridgeCall call;
        call.window_label = state->config.label;
        call.origin = webkit_web_view_get_uri(state->view) ? webkit_web_view_get_uri(state->view) : "";
        char* json = jsc_value_to_json(value, 0);
        const auto message = nlohmann::json::parse(json ? json : "null", nullptr, false);
        g_free(json);
        if (message.is_object()) {
            call.invoke_key = message.value("key", std::string());
            call.command = message.value("command", std::string());
            call.args = message.value("args", nlohmann::json::object());
        }
        const CommandResult result = state->app->bridge_.call(call);
        const nlohmann::json answer = {{"ok", result.ok}, {"value", result.value}, {"error", result.error}};
        JSCValue* reply_value =
            jsc_value_new_from_json(jsc_value_get_context(value), answer.dump(-1, ' ', false,
                                                                            nlohmann::json::error_handler_t::replace).c_str());
        webkit_script_message_reply_return_value(reply, reply_value);
        g_object_unref(reply_value);
        return TRUE;
    }

    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
        auto* state = static_cast<WindowState*>(data);
        const auto type = webkit_script_dialog_get_dialog_type(dialog);
        if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
        const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
        const int answer = run_message_dialog(GTK_WINDOW(state->window), confirm, state->config.title,
                                              webkit_script_dialog_get_message(dialog));
        if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, answer == GTK_RESPONSE_OK);
        return TRUE;
    }

    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto* state = static_cast<WindowState*>(data);
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
        std::cerr << "erro: o processo da visualização web terminou inesperadamente"
                  << (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? " (memória esgotada)" : "") << "\n";
        state->app->quit(1);
    }

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* state = static_cast<WindowState*>(data);
        auto& probe = state->app->probe_;
        if (event != WEBKIT_LOAD_FINISHED || !probe || !probe->evaluate || state->app->evaluating_) return;
        state->app->evaluating_ = true;
        webkit_web_view_call_async_javascript_function(view, probe->evaluate->c_str(), -1, nullptr, nullptr, nullptr,
                                                       nullptr, &GtkApp::on_probe_result, state->app);
    }

    static void on_probe_result(GObject* view, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<GtkApp*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (!value) {
            std::printf("erro-sonda %s\n", error ? error->message : "?");
            if (error) g_error_free(error);
            std::fflush(stdout);
            self->quit(2);
            return;
        }
        char* json = jsc_value_to_json(value, 0);
        std::printf("resultado %s\n", json ? json : "null");
        std::fflush(stdout);
        g_free(json);
        g_object_unref(value);
        self->quit(0);
    }

    static void on_destroy(GtkWidget*, gpointer data) {
        auto* state = static_cast<WindowState*>(data);
        state->app->quit(state->app->exit_code_);
    }

    ShellBuilder builder_;
    AppContext context_;
    std::optional<GtkProbe> probe_;
    CommandBridge bridge_;
    std::chrono::steady_clock::time_point started_;
    WebKitWebContext* web_context_ = nullptr;
    std::vector<std::unique_ptr<WindowState>> windows_;
    bool evaluating_ = false;
    int exit_code_ = 0;
};

class GtkBackend final : public ShellBackend {
public:
    explicit GtkBackend(std::optional<GtkProbe> probe) : probe_(std::move(probe)) {}

    BuildOutcome build(ShellBuilder builder, AppContext context) override {
        if (!gtk_init_check(nullptr, nullptr))
            return {nullptr, "não foi possível abrir a tela gráfica (verifique a variável DISPLAY ou WAYLAND_DISPLAY)"};
        return {std::make_unique<GtkApp>(std::move(builder), std::move(context), probe_), {}};
    }

private:
    std::optional<GtkProbe> probe_;
};

}  // namespace

std::unique_ptr<ShellBackend> make_gtk_backend(std::optional<GtkProbe> probe) {
    return std::make_unique<GtkBackend>(std::move(probe));
}

}  // namespace lavrinox
