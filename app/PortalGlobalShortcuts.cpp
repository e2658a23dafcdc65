/*
 * Binds global keyboard shortcuts through the desktop portal's GlobalShortcuts interface over
 * D-Bus, on a thread of its own. The constructor starts a Worker whose private GLib main context
 * runs the exchange. The Worker connects to the bus address, calls CreateSession and waits for its
 * Response signal. It then calls BindShortcuts with the session path, waits for that Response,
 * reports through boundCallback and forwards Activated signals for its session to
 * activatedCallback. All of this, including both callbacks, runs on the worker thread. The
 * destructor posts onStop into the worker's context and joins the thread, and run then closes the
 * session and the connection.
 */
#include "app/PortalGlobalShortcuts.h"

#include <gio/gio.h>

#include <atomic>
#include <string>
#include <unistd.h>

namespace
{
    constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
    constexpr const char* requestInterface = "org.freedesktop.portal.Request";
    constexpr const char* sessionInterface = "org.freedesktop.portal.Session";
    constexpr const char* requestPathPrefix = "/org/freedesktop/portal/desktop/request/";
    constexpr const char* tokenPrefix = "orvelle_keys_";
    constexpr guint32 responseSuccess = 0;
    constexpr gint defaultCallTimeout = -1;

    // Shared by every worker in the process. Together with the process id it keeps each token
    // distinct, because each call to makeToken takes the next count.
    std::atomic<unsigned> tokensMade { 0 };

    std::string makeToken() { return tokenPrefix + std::to_string (::getpid()) + "_" + std::to_string (++tokensMade); }

    // Predicts the Request object path before the call is made. The sender is the unique bus name
    // without its leading colon and with dots turned into underscores, so ":1.42" becomes "1_42",
    // followed by "/" and the token. A null name leaves the sender empty.
    std::string requestPathFor (const char* uniqueName, const std::string& token)
    {
        std::string sender (uniqueName != nullptr ? uniqueName : "");
        if (! sender.empty() && sender.front() == ':')
            sender.erase (0, 1);
        for (auto& c : sender)
            if (c == '.')
                c = '_';
        return requestPathPrefix + sender + "/" + token;
    }

    // A null error gets a fixed text, so a failure reason is never empty.
    juce::String describe (const GError* error)
    {
        return error != nullptr ? juce::String (juce::CharPointer_UTF8 (error->message))
                                : juce::String ("unknown error");
    }
} // namespace

//==============================================================================
struct PortalGlobalShortcuts::Worker
{
    // responded uses the stage to tell which call a Response answers, and activated acts only once
    // the stage is bound. finished makes fail do nothing and keeps run from entering the loop.
    enum class Stage
    {
        creatingSession,
        binding,
        bound,
        finished
    };

    Worker (juce::String busAddress, std::vector<Shortcut> s, BoundCallback b, ActivatedCallback a, int timeoutMs)
        : address (std::move (busAddress)), shortcuts (std::move (s)), boundCallback (std::move (b)),
          activatedCallback (std::move (a)), acceptTimeoutMs (timeoutMs)
    {
    }

    // Frees the GLib objects made in the member initialisers. The owner joins the thread before
    // releasing the worker, so run has already popped the context by the time this runs.
    ~Worker()
    {
        g_main_loop_unref (loop);
        g_main_context_unref (context);
        g_object_unref (cancellable);
    }

    Worker (const Worker&) = delete;
    Worker& operator= (const Worker&) = delete;

    void run()
    {
        // Making the context the thread default means the asynchronous calls, timers and signal
        // subscriptions made on this thread are dispatched in this loop.
        g_main_context_push_thread_default (context);

        if (address.isEmpty())
            fail ("there is no session bus");
        else if (connect())
            createSession();

        // A quit before the loop runs would be lost: only run it when something is pending.
        if (stage != Stage::finished)
            g_main_loop_run (loop);

        // Outstanding calls still hold this worker as their user data. Cancelling them and
        // iterating until pendingOperations reaches zero lets every onCalled run before the worker
        // can be freed.
        cancelTimer();
        g_cancellable_cancel (cancellable);
        while (pendingOperations > 0)
            g_main_context_iteration (context, TRUE);

        if (connection != nullptr)
        {
            // Unsubscribing first stops signal handlers from reaching the worker. Close is sent
            // without waiting for a reply, so the flush pushes it out before the connection
            // closes.
            unsubscribe (responseSubscription);
            unsubscribe (activatedSubscription);
            if (! sessionPath.empty())
                g_dbus_connection_call (connection, portalService, sessionPath.c_str(), sessionInterface, "Close",
                                        nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, defaultCallTimeout, nullptr, nullptr,
                                        nullptr);
            g_dbus_connection_flush_sync (connection, nullptr, nullptr);
            g_dbus_connection_close_sync (connection, nullptr, nullptr);
            g_object_unref (connection);
        }

        g_main_context_pop_thread_default (context);
    }

    bool connect()
    {
        GError* error = nullptr;
        // The connect is synchronous. On failure, connection stays null, which run's cleanup
        // checks, and the reason goes through fail.
        connection = g_dbus_connection_new_for_address_sync (
            address.toRawUTF8(),
            static_cast<GDBusConnectionFlags> (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                               | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, &error);

        if (connection == nullptr)
        {
            fail ("cannot connect to the session bus: " + describe (error));
            g_clear_error (&error);
            return false;
        }

        return true;
    }

    /** Subscribes to the Response of the request `token` names, then makes the call. */
    void callWithRequest (const char* method, GVariant* parameters, const std::string& token)
    {
        // Dropping the previous request's subscription means only the current request's Response
        // reaches responded.
        unsubscribe (responseSubscription);
        requestPath = requestPathFor (g_dbus_connection_get_unique_name (connection), token);
        responseSubscription = g_dbus_connection_signal_subscribe (connection, portalService, requestInterface,
                                                                   "Response", requestPath.c_str(), nullptr,
                                                                   G_DBUS_SIGNAL_FLAGS_NONE, onResponse, this, nullptr);

        // The timer limits only the wait for the call's own reply, because called cancels it once
        // the call is accepted. pendingOperations counts the call until onCalled runs.
        startTimer();
        ++pendingOperations;
        // GDBus checks the reply against the type (o); a reply of another type reaches called as
        // an error.
        g_dbus_connection_call (connection, portalService, portalPath, shortcutsInterface, method, parameters,
                                G_VARIANT_TYPE ("(o)"), G_DBUS_CALL_FLAGS_NONE, defaultCallTimeout, cancellable,
                                onCalled, this);
    }

    void createSession()
    {
        stage = Stage::creatingSession;
        // Two tokens are made: the first names the request whose Response is awaited, and the
        // second names the session. Only the first is used for the request path.
        const auto token = makeToken();
        GVariantBuilder options;
        g_variant_builder_init (&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add (&options, "{sv}", "handle_token", g_variant_new_string (token.c_str()));
        g_variant_builder_add (&options, "{sv}", "session_handle_token", g_variant_new_string (makeToken().c_str()));
        callWithRequest ("CreateSession", g_variant_new ("(a{sv})", &options), token);
    }

    // Called only from sessionCreated, after sessionPath has been set. The bind sends each
    // shortcut as its id with a description and a preferred trigger.
    void bindShortcuts()
    {
        stage = Stage::binding;
        const auto token = makeToken();

        GVariantBuilder list;
        g_variant_builder_init (&list, G_VARIANT_TYPE ("a(sa{sv})"));
        for (const auto& shortcut : shortcuts)
        {
            GVariantBuilder properties;
            g_variant_builder_init (&properties, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add (&properties, "{sv}", "description",
                                   g_variant_new_string (shortcut.description.toRawUTF8()));
            g_variant_builder_add (&properties, "{sv}", "preferred_trigger",
                                   g_variant_new_string (shortcut.preferredTrigger.toRawUTF8()));
            g_variant_builder_add (&list, "(sa{sv})", shortcut.id.toRawUTF8(), &properties);
        }

        GVariantBuilder options;
        g_variant_builder_init (&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add (&options, "{sv}", "handle_token", g_variant_new_string (token.c_str()));
        callWithRequest ("BindShortcuts",
                         g_variant_new ("(oa(sa{sv})sa{sv})", sessionPath.c_str(), &list, "", &options), token);
    }

    void called (GAsyncResult* result)
    {
        GError* error = nullptr;
        auto* reply = g_dbus_connection_call_finish (connection, result, &error);

        // A failed call ends the exchange through fail unless it has already finished. This
        // includes calls turned into errors by the cancel in run.
        if (reply == nullptr)
        {
            if (stage != Stage::finished)
                fail ("the portal refused the shortcuts: " + describe (error));
            g_clear_error (&error);
            return;
        }

        // Accepted: the desktop's dialog, if it shows one, is the user's for as long as it takes.
        cancelTimer();
        const gchar* handle = nullptr;
        g_variant_get (reply, "(&o)", &handle);

        // If the portal answers with a request path other than the predicted one, the Response
        // subscription moves to the path it returned.
        if (stage != Stage::finished && handle != nullptr && requestPath != handle)
        {
            unsubscribe (responseSubscription);
            requestPath = handle;
            responseSubscription = g_dbus_connection_signal_subscribe (
                connection, portalService, requestInterface, "Response", requestPath.c_str(), nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, onResponse, this, nullptr);
        }

        g_variant_unref (reply);
    }

    void responded (GVariant* parameters)
    {
        // A Response of any other shape is ignored rather than treated as a failure.
        if (! g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(ua{sv})")))
            return;

        guint32 code = 0;
        GVariant* results = nullptr;
        g_variant_get (parameters, "(u@a{sv})", &code, &results);

        // Any code other than responseSuccess fails, and the reason carries the number.
        if (code != responseSuccess)
            fail ("the portal did not bind the shortcuts (response " + juce::String (code) + ")");
        else if (stage == Stage::creatingSession)
            sessionCreated (results);
        else if (stage == Stage::binding)
            shortcutsBound (results);

        g_variant_unref (results);
    }

    void sessionCreated (GVariant* results)
    {
        const gchar* handle = nullptr;

        if (! g_variant_lookup (results, "session_handle", "&s", &handle) || handle == nullptr)
        {
            fail ("the portal named no session");
            return;
        }

        sessionPath = handle;
        // Activated is subscribed before the bind, so no activation after it is missed; activated
        // still filters by stage and session.
        activatedSubscription =
            g_dbus_connection_signal_subscribe (connection, portalService, shortcutsInterface, "Activated", portalPath,
                                                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onActivated, this, nullptr);
        bindShortcuts();
    }

    void shortcutsBound (GVariant* results)
    {
        Outcome outcome { true, {}, {} };
        GVariant* list = nullptr;

        // outcome.ids holds the ids the portal reports as bound, which may be fewer than were
        // asked for. A missing or empty list counts as a failure.
        if (g_variant_lookup (results, "shortcuts", "@a(sa{sv})", &list))
        {
            GVariantIter iter;
            g_variant_iter_init (&iter, list);
            const gchar* id = nullptr;
            GVariant* properties = nullptr;
            while (g_variant_iter_next (&iter, "(&s@a{sv})", &id, &properties))
            {
                outcome.ids.add (juce::CharPointer_UTF8 (id));
                g_variant_unref (properties);
            }
            g_variant_unref (list);
        }

        if (outcome.ids.isEmpty())
        {
            fail ("the portal bound none of the shortcuts");
            return;
        }

        // The stage is set before the callback runs, so activations dispatched from then on are
        // passed on.
        stage = Stage::bound;
        boundCallback (std::move (outcome));
    }

    void activated (GVariant* parameters)
    {
        // The subscription matches Activated for any session on the portal path, so only this
        // session's signals reach the callback.
        if (stage != Stage::bound || ! g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(osta{sv})")))
            return;

        const gchar* session = nullptr;
        const gchar* id = nullptr;
        g_variant_get (parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);

        if (sessionPath == session)
            activatedCallback (juce::String (juce::CharPointer_UTF8 (id)));
    }

    // Reports the first failure and marks the exchange finished. It does not quit the loop, which
    // keeps running until onStop.
    void fail (const juce::String& reason)
    {
        if (stage == Stage::finished)
            return;

        stage = Stage::finished;
        cancelTimer();
        boundCallback ({ false, {}, reason });
    }

    void startTimer()
    {
        // Each start replaces the previous timer, so at most one accept timer exists at a time.
        cancelTimer();
        acceptTimer = g_timeout_source_new (static_cast<guint> (acceptTimeoutMs));
        g_source_set_callback (acceptTimer, onAcceptTimeout, this, nullptr);
        g_source_attach (acceptTimer, context);
    }

    void cancelTimer()
    {
        if (acceptTimer == nullptr)
            return;
        // The source is destroyed to detach it from the context and unreffed to drop the reference
        // taken when it was created.
        g_source_destroy (acceptTimer);
        g_source_unref (acceptTimer);
        acceptTimer = nullptr;
    }

    void unsubscribe (guint& subscription)
    {
        if (subscription != 0)
            g_dbus_connection_signal_unsubscribe (connection, subscription);
        subscription = 0;
    }

    //==============================================================================
    static void onCalled (GObject*, GAsyncResult* result, gpointer self)
    {
        auto& worker = *static_cast<Worker*> (self);
        // The count is decremented before called runs, so run's drain loop can end once the last
        // reply has been handled.
        --worker.pendingOperations;
        worker.called (result);
    }

    static void onResponse (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer self)
    {
        static_cast<Worker*> (self)->responded (parameters);
    }

    static void onActivated (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer self)
    {
        static_cast<Worker*> (self)->activated (parameters);
    }

    static gboolean onAcceptTimeout (gpointer self)
    {
        auto& worker = *static_cast<Worker*> (self);
        // Returning G_SOURCE_REMOVE detaches the source. acceptTimer is cleared first, so the
        // cancelTimer inside fail does not destroy it a second time.
        g_source_unref (worker.acceptTimer);
        worker.acceptTimer = nullptr;
        worker.fail ("no portal answered within " + juce::String (worker.acceptTimeoutMs) + " ms");
        return G_SOURCE_REMOVE;
    }

    static gboolean onStop (gpointer self)
    {
        auto& worker = *static_cast<Worker*> (self);
        worker.stopRequested = true;
        // Because it is invoked into the worker's context, onStop quits the loop on the worker
        // thread, from where run continues to its cleanup.
        g_main_loop_quit (worker.loop);
        return G_SOURCE_REMOVE;
    }

    //==============================================================================
    const juce::String address;
    const std::vector<Shortcut> shortcuts;
    const BoundCallback boundCallback;
    const ActivatedCallback activatedCallback;
    const int acceptTimeoutMs;

    // Each worker owns its own context, loop and cancellable for its whole lifetime, and the
    // destructor frees them.
    GMainContext* const context = g_main_context_new();
    GMainLoop* const loop = g_main_loop_new (context, FALSE);
    GCancellable* const cancellable = g_cancellable_new();
    GDBusConnection* connection = nullptr;
    GSource* acceptTimer = nullptr;
    guint responseSubscription = 0, activatedSubscription = 0;
    std::string requestPath, sessionPath;
    Stage stage = Stage::creatingSession;
    bool stopRequested = false;
    // Touched only on the worker thread: incremented in callWithRequest and decremented in
    // onCalled.
    int pendingOperations = 0;
};

//==============================================================================
PortalGlobalShortcuts::PortalGlobalShortcuts (juce::String busAddress, std::vector<Shortcut> shortcuts,
                                              BoundCallback bound, ActivatedCallback activated, int acceptTimeoutMs)
    : worker (std::make_unique<Worker> (std::move (busAddress), std::move (shortcuts), std::move (bound),
                                        std::move (activated), acceptTimeoutMs))
{
    // The thread gets a raw pointer. The worker outlives the thread because the destructor joins
    // it before the unique_ptr member is released.
    thread = std::thread ([w = worker.get()] { w->run(); });
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    // onStop is queued on the worker's own context, and join then waits for run to close the
    // session and the connection.
    g_main_context_invoke_full (worker->context, G_PRIORITY_DEFAULT, Worker::onStop, worker.get(), nullptr);
    thread.join();
}
