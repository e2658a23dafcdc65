/*
 * Sends desktop notifications from a worker with its own GLib context and loop, run on a dedicated
 * thread. show queues a request under a mutex and wakes that loop; the loop then drains the queue,
 * connects to the bus on first use and calls Notify asynchronously. Each reply maps the server's
 * notification id to the folder it offers, and the ActionInvoked signal looks that id up to open
 * the folder. Shutdown quits the loop, cancels outstanding calls and waits for their callbacks
 * before closing the connection. All GDBus state is touched only on the worker thread.
 */
#include "app/DesktopNotification.h"

#include <gio/gio.h>

#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <utility>

namespace
{
    constexpr const char* notificationsService = "org.freedesktop.Notifications";
    constexpr const char* notificationsPath = "/org/freedesktop/Notifications";
    constexpr const char* notificationsInterface = "org.freedesktop.Notifications";
    constexpr const char* applicationName = "Orvelle";
    constexpr const char* iconName = "app.orvelle.Orvelle";
    constexpr const char* openCommand = "gio";
    constexpr const char* openVerb = "open";
    // -1 asks the notification server to use its own expiry time.
    constexpr gint32 serverDefaultTimeout = -1;
    constexpr gint callTimeoutMs = 5000;
    // 0 as replaces_id asks for a new notification rather than replacing an earlier one.
    constexpr guint32 replacesNone = 0;
} // namespace

//==============================================================================
struct DesktopNotification::Worker
{
    struct Request
    {
        Worker* worker;
        juce::String summary, body;
        juce::File folder;
    };

    explicit Worker (juce::String busAddress) : address (std::move (busAddress)) {}

    // Runs on the owning thread after the worker thread has been joined, so nothing in the loop
    // can still use these objects.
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
        // Pushing the context as the thread default makes the asynchronous GDBus calls and signal
        // callbacks started in this loop dispatch here.
        g_main_context_push_thread_default (context);
        g_main_loop_run (loop);

        // Cancelling makes every outstanding Notify call finish with a cancelled error. Iterating
        // until pendingOperations reaches zero lets each onNotified run and free its Call before
        // the connection goes away.
        g_cancellable_cancel (cancellable);
        while (pendingOperations > 0)
            g_main_context_iteration (context, TRUE);

        if (connection != nullptr)
        {
            if (subscription != 0)
                g_dbus_connection_signal_unsubscribe (connection, subscription);
            g_dbus_connection_close_sync (connection, nullptr, nullptr);
            g_object_unref (connection);
        }

        g_main_context_pop_thread_default (context);
    }

    /** In the loop: connects on first use, then sends the notification. */
    void send (const Request& request)
    {
        // After one failure (reportOnce sets failed) no further connection attempt is made, so a
        // missing service costs one try and one line on standard error.
        if (address.isEmpty() || failed)
            return;

        if (connection == nullptr)
        {
            GError* error = nullptr;
            // This blocks only the worker thread; the shared cancellable lets shutdown interrupt
            // it.
            connection = g_dbus_connection_new_for_address_sync (
                address.toRawUTF8(),
                static_cast<GDBusConnectionFlags> (G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                   | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, cancellable, &error);

            if (connection == nullptr)
            {
                reportOnce ("cannot connect to the session bus", error);
                g_clear_error (&error);
                return;
            }

            // The sender is left open and the subscription is made once per connection. It stays
            // for the connection's life, so a click long after the notification still arrives.
            subscription = g_dbus_connection_signal_subscribe (
                connection, nullptr, notificationsInterface, "ActionInvoked", notificationsPath, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, onActionInvoked, this, nullptr);
        }

        GVariantBuilder actions;
        g_variant_builder_init (&actions, G_VARIANT_TYPE ("as"));
        // Actions go in as identifier/label pairs; without a folder the list stays empty and the
        // notification has no button.
        if (request.folder != juce::File())
        {
            g_variant_builder_add (&actions, "s", openFolderAction);
            g_variant_builder_add (&actions, "s", openFolderLabel);
        }

        GVariantBuilder hints;
        g_variant_builder_init (&hints, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add (&hints, "{sv}", "desktop-entry", g_variant_new_string (iconName));

        // The Call is freed in onNotified. pendingOperations counts it so shutdown can wait for
        // that callback.
        auto* call = new Call { this, request.folder };
        ++pendingOperations;
        g_dbus_connection_call (
            connection, notificationsService, notificationsPath, notificationsInterface, "Notify",
            g_variant_new ("(susssasa{sv}i)", applicationName, replacesNone, iconName, request.summary.toRawUTF8(),
                           request.body.toRawUTF8(), &actions, &hints, serverDefaultTimeout),
            G_VARIANT_TYPE ("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, cancellable, onNotified, call);
    }

    struct Call
    {
        Worker* worker;
        juce::File folder;
    };

    void notified (GAsyncResult* result, const juce::File& folder)
    {
        GError* error = nullptr;
        auto* reply = g_dbus_connection_call_finish (connection, result, &error);

        if (reply == nullptr)
        {
            // A cancelled call only means shutdown is under way, so it is not reported as a
            // failure.
            if (! g_error_matches (error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                reportOnce ("the notification was not shown", error);
            g_clear_error (&error);
            return;
        }

        guint32 id = 0;
        g_variant_get (reply, "(u)", &id);
        g_variant_unref (reply);

        // Only ids with a folder are recorded, so an action on any other notification finds
        // nothing below.
        if (folder != juce::File())
            folders[id] = folder;
    }

    void actionInvoked (GVariant* parameters)
    {
        if (! g_variant_is_of_type (parameters, G_VARIANT_TYPE ("(us)")))
            return;

        guint32 id = 0;
        const gchar* action = nullptr;
        // "&s" borrows the string from the variant rather than copying it, so nothing needs
        // freeing here.
        g_variant_get (parameters, "(u&s)", &id, &action);

        const auto found = folders.find (id);
        // The signal arrives for every notification on the bus path, so both the id and the action
        // name must match.
        if (found == folders.end() || juce::String (action) != openFolderAction)
            return;

        openFolder (found->second);
    }

    static void openFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName().toStdString();
        // g_spawn_async wants non-const argv, hence the casts. Without a shell, a folder path with
        // spaces or quotes reaches gio as one argument.
        gchar* argv[] = { const_cast<gchar*> (openCommand), const_cast<gchar*> (openVerb),
                          const_cast<gchar*> (path.c_str()), nullptr };
        GError* error = nullptr;

        if (! g_spawn_async (nullptr, argv, nullptr,
                             static_cast<GSpawnFlags> (G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                             nullptr, nullptr, &error))
        {
            std::cerr << "Orvelle: cannot open " << path << ": " << (error != nullptr ? error->message : "")
                      << std::endl;
            g_clear_error (&error);
        }
    }

    void reportOnce (const char* what, const GError* error)
    {
        // std::exchange returns the old value, so only the first call prints. It also sets failed,
        // which stops send from trying again.
        if (std::exchange (failed, true))
            return;

        std::cerr << "Orvelle: no desktop notifications: " << what << ": "
                  << (error != nullptr ? error->message : "unknown error") << std::endl;
    }

    //==============================================================================
    /** Any thread: queues a request and wakes the worker's loop. The queue's own lock hands
        the request over (GLib's hand-over is invisible to the thread sanitizer). */
    void post (Request request)
    {
        {
            const std::lock_guard<std::mutex> guard (requestsLock);
            requests.push_back (std::move (request));
        }
        // Requests may be queued faster than onSend runs; one onSend drains everything queued so
        // far, and later wake-ups find the queue empty.
        g_main_context_invoke_full (context, G_PRIORITY_DEFAULT, onSend, this, nullptr);
    }

    static gboolean onSend (gpointer self)
    {
        auto* worker = static_cast<Worker*> (self);
        std::deque<Request> taken;
        {
            const std::lock_guard<std::mutex> guard (worker->requestsLock);
            // Swapping under the lock and sending after it is released keeps the message thread's
            // post from waiting on a bus round trip.
            taken.swap (worker->requests);
        }
        for (const auto& request : taken)
            worker->send (request);
        return G_SOURCE_REMOVE;
    }

    static void onNotified (GObject*, GAsyncResult* result, gpointer data)
    {
        // Owning the Call here frees it on every path, errors included.
        std::unique_ptr<Call> call (static_cast<Call*> (data));
        --call->worker->pendingOperations;
        call->worker->notified (result, call->folder);
    }

    static void onActionInvoked (GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* parameters, gpointer self)
    {
        static_cast<Worker*> (self)->actionInvoked (parameters);
    }

    static gboolean onStop (gpointer self)
    {
        // Returning from g_main_loop_run lets run go on to its shutdown steps.
        g_main_loop_quit (static_cast<Worker*> (self)->loop);
        return G_SOURCE_REMOVE;
    }

    //==============================================================================
    const juce::String address;
    // A context of its own keeps these sources off the default GLib context, so they run only
    // inside run on the worker thread.
    GMainContext* const context = g_main_context_new();
    GMainLoop* const loop = g_main_loop_new (context, FALSE);
    GCancellable* const cancellable = g_cancellable_new();
    GDBusConnection* connection = nullptr;
    guint subscription = 0;
    // Read and written only on the worker thread, so it needs no lock.
    int pendingOperations = 0;
    bool failed = false;
    // Filled by notified and read by actionInvoked, both on the worker thread.
    std::map<guint32, juce::File> folders;
    std::mutex requestsLock;
    std::deque<Request> requests;
};

//==============================================================================
DesktopNotification::DesktopNotification (juce::String busAddress)
    : worker (std::make_unique<Worker> (std::move (busAddress)))
{
    // The raw pointer stays valid for the thread's whole life because the destructor joins before
    // worker is destroyed.
    thread = std::thread ([w = worker.get()] { w->run(); });
}

DesktopNotification::~DesktopNotification()
{
    // Stop is requested through the worker's own context, since the loop may only be quit safely
    // from inside it. The join then waits for run's cancel-and-drain shutdown.
    g_main_context_invoke_full (worker->context, G_PRIORITY_DEFAULT, Worker::onStop, worker.get(), nullptr);
    thread.join();
}

void DesktopNotification::show (const juce::String& summary, const juce::String& body, const juce::File& folder)
{
    // The strings and folder are copied into the request, so the caller's values need not outlive
    // the call.
    worker->post ({ worker.get(), summary, body, folder });
}
