/* Application contexts of the framework. */
#include "pelo-internal.h"

#include <memory>
#include <string>

namespace {

struct MainContextUnref {
    void operator()(GMainContext *context) const { g_main_context_unref(context); }
};

// Raised by each successful pelo_initialize and lowered by each pelo_deinitialize of a non-null
// context. pelo_live_context_count reports it.
guint live_contexts = 0;

} // namespace

struct _PeloContext {
    std::string application;
    std::string version;
    bool activation;
    // Holds a reference of its own when a main context was given; null stands for the default main
    // context.
    std::unique_ptr<GMainContext, MainContextUnref> main_context;
};

PeloContext *pelo_initialize(const gchar *application, const gchar *version, gboolean activation,
                             GMainContext *main_context) {
    if (application == nullptr || version == nullptr) {
        g_printerr("pelo: initialize needs an application name and a version\n");
        return nullptr;
    }
    // Arguments are checked first, so a refused call binds nothing. Every accepted call binds the
    // catalog again, even when it is already bound.
    pelo_bind_platform_catalog();
    auto context = std::make_unique<_PeloContext>();
    context->application = application;
    context->version = version;
    context->activation = activation != FALSE;
    if (main_context != nullptr)
        context->main_context.reset(g_main_context_ref(main_context));
    ++live_contexts;
    // Ownership passes to the caller, who hands it back through pelo_deinitialize.
    return context.release();
}

void pelo_deinitialize(PeloContext *context) {
    if (context == nullptr)
        return;
    // Deleting the context through this unique_ptr also drops its main-context reference through
    // MainContextUnref.
    std::unique_ptr<_PeloContext> released(context);
    --live_contexts;
}

guint pelo_live_context_count(void) {
    return live_contexts;
}

const gchar *pelo_context_application(const PeloContext *context) {
    return context->application.c_str();
}
