/*
 * Runs one portal SaveFile request on a dedicated thread with its own GLib main context and loop.
 * The Worker connects to the bus asynchronously, subscribes to Response on the Request path it
 * predicts, calls SaveFile, and turns the Response into an Answer. finish sets finished, stops the
 * accept timer, calls the answer callback and quits the loop; the finished flag keeps later
 * callbacks from answering a second time. After the loop, run cancels outstanding operations and
 * drains the context until pendingOperations is zero, before the connection is closed. The
 * destructor posts stop into the context and joins the thread.
 */
#include "view/PortalSaveRequest.h"

#include <gio/gio.h>

#include <atomic>
#include <string>
#include <unistd.h>

namespace
{
    constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    constexpr const char* fileChooserInterface = "org.freedesktop.portal.FileChooser";
    constexpr const char* requestInterface = "org.freedesktop.portal.Request";
    constexpr const char* requestPathPrefix = "/org/freedesktop/portal/desktop/request/";
    constexpr const char* tokenPrefix = "orvelle_";
    constexpr const char* busSocketName = "bus";
    // Response codes of the Request interface: 0 means a file was chosen and 1 means the user
    // cancelled. Any other code is reported as unavailable.
    constexpr guint32 responseChosen = 0;
    constexpr guint32 responseCancelled = 1;
    // In a filter tuple (us), a 0 marks the string as a glob pattern.
    constexpr guint32 globPattern = 0;
    // -1 asks GDBus for its default call timeout.
    constexpr gint defaultCallTimeout = -1;
    constexpr int millisecondsPerSecond = 1000;

    // Atomic so that requests running on different threads still draw different tokens.
    std::atomic<unsigned> tokensMade { 0 };

    /** A handle token unique in this process: object path characters only. */
    std::string makeHandleToken()
    {
        // Prefix, process id and counter joined with underscores: process 4321 making its third
        // token gives the prefix followed by 4321_3.
        return tokenPrefix + std::to_string (::getpid()) + "_" + std::to_string (++tokensMade);
    }

    /** Where the portal puts its Request object for this connection and token. */
    std::string requestPathFor (const char* uniqueName, const std::string& token)
    {
        // The unique name loses its leading colon and its dots become underscores: ":1.42" and
        // token t give the prefix followed by "1_42/t". A null unique name gives an empty sender.
        std::string sender (uniqueName != nullptr ? uniqueName : "");
        if (! sender.empty() && sender.front() == ':')
            sender.erase (0, 1);
        for (auto& c : sender)
            if (c == '.')
                c = '_';
        return requestPathPrefix + sender + "/" + token;
    }

    juce::String describe (const GError* error)
    {
        return error != nullptr ? juce::String (juce::CharPointer_UTF8 (error->message))
                                : juce::String ("unknown error");
    }
} // namespace

//==============================================================================
struct PortalSaveRequest::Worker
{
    Worker (juce::String busAddress, Dialog d, AnswerCallback callback, int timeoutMs)
        : address (std::move (busAddress)), dialog (std::move (d)), answerCallback (std::move (callback)),
          acceptTimeoutMs (timeoutMs)
    {
    }

    ~Worker()
    {
        // Releases the objects made in the member initializers; the connection is released by run.
        g_main_loop_unref (loop);
        g_main_context_unref (context);
        g_object_unref (cancellable);
    }

    Worker (const Worker&) = delete;
    Worker& operator= (const Worker&) = delete;

    void run()
    {
        // Made thread-default so the asynchronous GDBus calls started on this thread deliver their
        // callbacks to this context's loop.
        g_main_context_push_thread_default (context);

        if (address.isEmpty())
            finish ({ Outcome::unavailable, {}, "there is no session bus" });
        else
            connect();

        // A quit before the loop runs would be lost: only run it when something is pending.
        if (! finished)
            g_main_loop_run (loop);

        // Cancelling makes a pending connect or call complete with an error. Iterating until the
        // count is zero lets those callbacks run while the Worker still exists.
        cancelTimer();
        g_cancellable_cancel (cancellable);
        while (pendingOperations > 0)
            g_main_context_iteration (context, TRUE);

        if (connection != nullptr)
        {
            // The signal subscription is removed while the connection still exists.
            unsubscribe();
            // A Close sent while stopping leaves before the connection goes.
            g_dbus_connection_flush_sync (connection, nullptr, nullptr);
            g_dbus_connection_close_sync (connection, nullptr, nullptr);
            g_object_unref (connection);
            connection = nullptr;
        }

        g_main_context_pop_thread_default (context);
    }

    /** Runs in the loop: the owner goes away. */
    void stop()
    {
        // Stopping before any answer marks the request finished, so callbacks that still run give
        // none, and asks the portal to close its dialog; the answer callback is not called from
        // here.
        if (! finished)
        {
            finished = true;
            closeRequest();
        }
        // Quitting a loop that finish has already quit does no harm.
        g_main_loop_quit (loop);
    }

    void connect()
    {
        // The timer starts before connecting, so the time limit covers connecting plus the
        // SaveFile call until the portal accepts it.
        acceptTimer = g_timeout_source_new (static_cast<guint> (acceptTimeoutMs));
        g_source_set_callback (acceptTimer, onAcceptTimeout, this, nullptr);
        g_source_attach (acceptTimer, context);

        // Counted until onConnected runs, so run's drain waits for it.
        ++pendingOperations;
        // The message-bus flag makes the connection register with the bus, which gives it the
        // unique name that the request path is built from.
        g_dbus_connection_new_for_address (
            address.toRawUTF8(),
            static_cast<GDBusConnectionFlags> (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                               | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable, onConnected, this);
    }

    void connected (GAsyncResult* result)
    {
        GError* error = nullptr;
        // A failure after a timeout or stop gives no second answer; its error is only freed.
        connection = g_dbus_connection_new_for_address_finish (result, &error);

        if (connection == nullptr)
        {
            if (! finished)
                finish ({ Outcome::unavailable, {}, "cannot connect to the session bus: " + describe (error) });
            g_clear_error (&error);
            return;
        }

        // When finished already, the new connection is kept only so run can close it.
        if (! finished)
            callSaveFile();
    }

    static GVariant* makeFilter (const Dialog& d)
    {
        // One filter, made of a name and a single glob, such as ("WAV", [(0, "*.wav")]). It is
        // built twice because filters and current_filter each consume their own floating value.
        GVariantBuilder patterns;
        g_variant_builder_init (&patterns, G_VARIANT_TYPE ("a(us)"));
        g_variant_builder_add (&patterns, "(us)", globPattern, d.filterPattern.toRawUTF8());
        return g_variant_new ("(sa(us))", d.filterName.toRawUTF8(), &patterns);
    }

    GVariant* makeOptions() const
    {
        GVariantBuilder options;
        g_variant_builder_init (&options, G_VARIANT_TYPE_VARDICT);
        // The handle token makes the portal place its Request object at the path predicted in
        // callSaveFile.
        g_variant_builder_add (&options, "{sv}", "handle_token", g_variant_new_string (token.c_str()));
        g_variant_builder_add (&options, "{sv}", "modal", g_variant_new_boolean (TRUE));
        g_variant_builder_add (&options, "{sv}", "accept_label", g_variant_new_string (dialog.acceptLabel.toRawUTF8()));
        g_variant_builder_add (&options, "{sv}", "current_name", g_variant_new_string (dialog.currentName.toRawUTF8()));

        // A path is bytes, sent with its terminating NUL.
        if (dialog.currentFolder != juce::File())
            g_variant_builder_add (&options, "{sv}", "current_folder",
                                   g_variant_new_bytestring (dialog.currentFolder.getFullPathName().toRawUTF8()));

        // The filters list holds the one filter, and current_filter preselects the same filter.
        GVariantBuilder filters;
        g_variant_builder_init (&filters, G_VARIANT_TYPE ("a(sa(us))"));
        g_variant_builder_add_value (&filters, makeFilter (dialog));
        g_variant_builder_add (&options, "{sv}", "filters", g_variant_builder_end (&filters));
        g_variant_builder_add (&options, "{sv}", "current_filter", makeFilter (dialog));
        return g_variant_builder_end (&options);
    }

    void callSaveFile()
    {
        // A fresh token and path are made per call, and the subscription is in place before the
        // call goes out.
        token = makeHandleToken();
        requestPath = requestPathFor (g_dbus_connection_get_unique_name (connection), token);
        subscribe();

        auto* parameters =
            g_variant_new ("(ss@a{sv})", dialog.parentWindow.toRawUTF8(), dialog.title.toRawUTF8(), makeOptions());
        // Set before the reply so closeRequest can close the Request object even while the call is
        // still unanswered.
        callSent = true;
        ++pendingOperations;
        g_dbus_connection_call (connection, portalService, portalPath, fileChooserInterface, "SaveFile", parameters,
                                G_VARIANT_TYPE ("(o)"), G_DBUS_CALL_FLAGS_NONE, defaultCallTimeout, cancellable,
                                onCalled, this);
    }

    void called (GAsyncResult* result)
    {
        GError* error = nullptr;
        auto* reply = g_dbus_connection_call_finish (connection, result, &error);

        if (reply == nullptr)
        {
            if (! finished)
                finish ({ Outcome::unavailable, {}, "the portal refused the dialog: " + describe (error) });
            g_clear_error (&error);
            return;
        }

        const gchar* handle = nullptr;
        // &o borrows the path from the reply; it is copied into requestPath before the reply is
        // released.
        g_variant_get (reply, "(&o)", &handle);

        if (! finished)
        {
            // The dialog is the user's now, however long it stays open.
            cancelTimer();

            // A portal older than handle tokens chose a path of its own.
            if (handle != nullptr && requestPath != handle)
            {
                // The subscription moves to the path the portal actually returned.
                unsubscribe();
                requestPath = handle;
                subscribe();
            }
        }

        g_variant_unref (reply);
    }

    void responded (GVariant* parameters)
    {
        // Ignores a response after finish, or one with parameters of another type.
        if (finished || ! g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(ua{sv})")))
            return;

        guint32 code = 0;
        GVariant* results = nullptr;
        // @a{sv} yields a new reference to the results, released below.
        g_variant_get (parameters, "(u@a{sv})", &code, &results);

        if (code == responseChosen)
            finish (chosenFile (results));
        else if (code == responseCancelled)
            finish ({ Outcome::cancelled, {}, {} });
        else
            finish ({ Outcome::unavailable, {}, "the portal ended the dialog (response " + juce::String (code) + ")" });

        g_variant_unref (results);
    }

    static Answer chosenFile (GVariant* results)
    {
        const gchar** uris = nullptr;
        // Starts as unavailable, so a response without uris, or with an empty list, still gives a
        // reason.
        Answer answer { Outcome::unavailable, {}, "the portal named no file" };

        // ^a&s gives an array of borrowed strings: only the array itself is freed. Only the first
        // URI is used.
        if (g_variant_lookup (results, "uris", "^a&s", &uris) && uris != nullptr && uris[0] != nullptr)
        {
            GError* error = nullptr;
            // g_filename_from_uri fails for a URI that does not name a local file, which becomes
            // the reason.
            if (gchar* path = g_filename_from_uri (uris[0], nullptr, &error))
            {
                answer = { Outcome::chosen, juce::File (juce::String (juce::CharPointer_UTF8 (path))), {} };
                g_free (path);
            }
            else
            {
                answer.reason = "the portal named no local file: " + describe (error);
                g_clear_error (&error);
            }
        }

        g_free (uris);
        return answer;
    }

    void timedOut()
    {
        // Closing first means a portal that accepts the call later takes its dialog down. The
        // reason uses whole seconds: 4000 ms gives "4 s" and 1500 ms gives "1 s".
        closeRequest();
        finish ({ Outcome::unavailable,
                  {},
                  "no portal answered within " + juce::String (acceptTimeoutMs / millisecondsPerSecond) + " s" });
    }

    void finish (Answer answer)
    {
        // Set before the callback, so anything triggered during or after it sees the request as
        // done.
        finished = true;
        cancelTimer();
        if (answerCallback)
            answerCallback (std::move (answer));
        g_main_loop_quit (loop);
    }

    /** Asks the portal to take down a dialog it may be showing; no answer is awaited. A
        portal still being started by the bus gets it after the call it has not answered
        yet (the bus keeps their order), so its dialog does not stay up beside ours. */
    void closeRequest()
    {
        // Without a connection, or before SaveFile was sent, there is no Request object to close.
        // No reply is awaited.
        if (connection == nullptr || ! callSent)
            return;

        g_dbus_connection_call (connection, portalService, requestPath.c_str(), requestInterface, "Close", nullptr,
                                nullptr, G_DBUS_CALL_FLAGS_NONE, defaultCallTimeout, nullptr, nullptr, nullptr);
    }

    void subscribe()
    {
        // The match is on the portal's service, the Request interface, the Response member and
        // this exact object path.
        subscription = g_dbus_connection_signal_subscribe (connection, portalService, requestInterface, "Response",
                                                           requestPath.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                           onResponse, this, nullptr);
    }

    void unsubscribe()
    {
        // A subscription id of zero means that nothing is subscribed, so unsubscribing twice is
        // harmless.
        if (subscription != 0)
            g_dbus_connection_signal_unsubscribe (connection, subscription);
        subscription = 0;
    }

    void cancelTimer()
    {
        // Can be called repeatedly. destroy detaches the source from the context, and unref drops
        // the reference that g_timeout_source_new returned.
        if (acceptTimer == nullptr)
            return;
        g_source_destroy (acceptTimer);
        g_source_unref (acceptTimer);
        acceptTimer = nullptr;
    }

    //==============================================================================
    static void onConnected (GObject*, GAsyncResult* result, gpointer self)
    {
        auto& worker = *static_cast<Worker*> (self);
        // The count drops before the handler runs, so run's drain loop can end as soon as the last
        // callback has been taken.
        --worker.pendingOperations;
        worker.connected (result);
    }

    static void onCalled (GObject*, GAsyncResult* result, gpointer self)
    {
        auto& worker = *static_cast<Worker*> (self);
        --worker.pendingOperations;
        worker.called (result);
    }

    static void onResponse (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                            GVariant* parameters, gpointer self)
    {
        static_cast<Worker*> (self)->responded (parameters);
    }

    static gboolean onAcceptTimeout (gpointer self)
    {
        static_cast<Worker*> (self)->timedOut();
        // The timer fires once.
        return G_SOURCE_REMOVE;
    }

    static gboolean onStop (gpointer self)
    {
        static_cast<Worker*> (self)->stop();
        return G_SOURCE_REMOVE;
    }

    //==============================================================================
    const juce::String address;
    const Dialog dialog;
    const AnswerCallback answerCallback;
    const int acceptTimeoutMs;

    // Members are initialized in declaration order, so the context exists before the loop that is
    // created on it.
    GMainContext* const context = g_main_context_new();
    GMainLoop* const loop = g_main_loop_new (context, FALSE);
    GCancellable* const cancellable = g_cancellable_new();
    GDBusConnection* connection = nullptr;
    GSource* acceptTimer = nullptr;
    guint subscription = 0;
    std::string token, requestPath;
    bool callSent = false;
    bool finished = false;
    int pendingOperations = 0;
};

//==============================================================================
juce::String PortalSaveRequest::sessionBusAddress()
{
    // An address in the environment wins.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});
    if (configured.isNotEmpty())
        return configured;

    // Where a systemd user session puts the bus; GLib would look there too, and would
    // otherwise start a bus of its own through dbus-launch, which this program never wants.
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    // An unset, empty or relative runtime directory gives no address.
    if (! juce::File::isAbsolutePath (runtime))
        return {};

    const auto socket = juce::File (runtime).getChildFile (busSocketName);
    // With XDG_RUNTIME_DIR=/run/user/1000 this gives "unix:path=/run/user/1000/bus", but only when
    // that socket exists.
    return socket.exists() ? "unix:path=" + socket.getFullPathName() : juce::String();
}

PortalSaveRequest::PortalSaveRequest (juce::String busAddress, Dialog dialog, AnswerCallback answer,
                                      int acceptTimeoutMs)
    : worker (
        std::make_unique<Worker> (std::move (busAddress), std::move (dialog), std::move (answer), acceptTimeoutMs))
{
    // The thread gets a raw pointer. The worker is declared before the thread, and the destructor
    // joins before the worker is destroyed, so the pointer outlives the thread.
    thread = std::thread ([w = worker.get()] { w->run(); });
}

PortalSaveRequest::~PortalSaveRequest()
{
    // The stop waits in the request's context until its loop takes it; a loop that has
    // ended already never does, and the context drops it when it goes.
    g_main_context_invoke_full (worker->context, G_PRIORITY_DEFAULT, Worker::onStop, worker.get(), nullptr);
    // Returns once run has drained and closed the connection; only after that is the worker
    // destroyed.
    thread.join();
}
