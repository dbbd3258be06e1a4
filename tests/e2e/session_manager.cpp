// A minimal X session manager (XSMP) for the end-to-end tests: it takes clients on a local
// socket, is driven by commands on standard input and reports what its clients do, one line each
// on standard output. Every client is accepted without authentication.
//
// Commands:  save any | save none   a shutdown's SaveYourself (local and global data), with
//                                   that interaction style, to every client
//            die                    Die to every client
//            cancelled              ShutdownCancelled to every client
// Reports:   SESSION_MANAGER=<address> (first), registered, interact-request (answered with
//            Interact at once), interact-done <cancel shutdown: 0|1>, save-done <success: 0|1>,
//            closed
// Ends when standard input ends.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Holds a client from onNewClient on, thus even before it registers, until its session or its
// connection ends. Commands go to whoever is listed here.
std::vector<SmsConn> clients;

void report(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    // Standard output is fully buffered when it is a pipe, so without the flush a reader waiting
    // for this line would not get it.
    std::fflush(stdout);
}

Bool acceptAnyHost(char *)
{
    return True;
}

// ICElib's default handler ends the process on an I/O error. Returning instead lets
// IceProcessMessages report the failure to the main loop, which drops that one connection.
void ignoreIoError(IceConn) {}

Status onRegisterClient(SmsConn connection, SmPointer, char *)
{
    char *id = SmsGenerateClientID(connection);
    const Status status = SmsRegisterClientReply(connection, id);
    // The library allocates the id with malloc and leaves it to the caller to free.
    std::free(id);
    report("registered");
    return status;
}

void onInteractRequest(SmsConn connection, SmPointer, int)
{
    report("interact-request");
    SmsInteract(connection);
}

void onInteractDone(SmsConn, SmPointer, Bool cancelShutdown)
{
    report(std::string("interact-done ") + (cancelShutdown ? "1" : "0"));
}

void onSaveYourselfDone(SmsConn, SmPointer, Bool success)
{
    report(std::string("save-done ") + (success ? "1" : "0"));
}

void onCloseConnection(SmsConn connection, SmPointer, int count, char **reasons)
{
    // The connection itself is closed once the client has gone (the main loop reads its end).
    SmFreeReasons(count, reasons);
    // This frees the session connection, so the handle must leave the list too: the next command
    // would otherwise be sent through it.
    SmsCleanUp(connection);
    std::erase(clients, connection);
    report("closed");
}

void onSaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// Phase 2 is granted at once, without waiting for the other clients to finish their first phase.
void onPhase2Request(SmsConn connection, SmPointer)
{
    SmsSaveYourselfPhase2(connection);
}
// The callback owns what it is given: each property and then the array. Nothing is stored, which
// is why onGetProperties answers with none.
void onSetProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}
void onDeleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}
void onGetProperties(SmsConn connection, SmPointer)
{
    SmsReturnProperties(connection, 0, nullptr);
}

// Runs when a client sets up the session protocol. The mask tells the library which callback
// fields are filled in, so a callback added below needs its bit here as well. Returning 1 accepts
// the client.
Status onNewClient(SmsConn connection, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
        | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
        | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
        | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = onRegisterClient;
    callbacks->interact_request.callback = onInteractRequest;
    callbacks->interact_done.callback = onInteractDone;
    callbacks->save_yourself_request.callback = onSaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = onPhase2Request;
    callbacks->save_yourself_done.callback = onSaveYourselfDone;
    callbacks->close_connection.callback = onCloseConnection;
    callbacks->set_properties.callback = onSetProperties;
    callbacks->delete_properties.callback = onDeleteProperties;
    callbacks->get_properties.callback = onGetProperties;
    clients.push_back(connection);
    return 1;
}

void runCommand(const std::string &command)
{
    // Goes through a copy, so a change to `clients` during a call cannot upset the loop. With no
    // client connected a command does nothing.
    for (SmsConn client : std::vector<SmsConn>(clients)) {
        // Both save commands announce a shutdown (True) that is not a fast one (False); they
        // differ only in whether the client may interact with the user.
        if (command == "save any")
            SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
        else if (command == "save none")
            SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleNone, False);
        else if (command == "die")
            SmsDie(client);
        else if (command == "cancelled")
            SmsShutdownCancelled(client);
        else
            report("unknown command: " + command);
    }
}

} // namespace

int main()
{
    char error[256] = "";
    IceSetIOErrorHandler(ignoreIoError);
    if (!SmsInitialize("zelvar-tests", "1", onNewClient, nullptr, acceptAnyHost, sizeof error, error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    int listenCount = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    // Local sockets only.
    std::vector<IceListenObj> local;
    for (int i = 0; i < listenCount; ++i) {
        IceSetHostBasedAuthProc(listeners[i], acceptAnyHost);
        char *id = IceGetListenConnectionString(listeners[i]);
        // The connection string begins with its transport. Listeners of other transports are left
        // out of `local`, so they are neither announced nor polled, and no connection is accepted
        // from them.
        if (std::strncmp(id, "local/", 6) == 0)
            local.push_back(listeners[i]);
        std::free(id);
    }
    // Joins the addresses into one comma-separated list, the form clients expect in
    // SESSION_MANAGER.
    char *address = IceComposeNetworkIdList(int(local.size()), local.data());
    report(std::string("SESSION_MANAGER=") + address);
    std::free(address);

    std::vector<IceConn> connections;
    std::string input;
    for (;;) {
        // Rebuilt on each pass in a fixed order: standard input, the listeners, then the
        // connections. With one listener, that is index 0, index 1 and from index 2 on. The code
        // below finds its entries by these positions.
        std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}};
        for (IceListenObj listener : local)
            watched.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        for (IceConn connection : connections)
            watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
        // A failed poll, for instance one interrupted by a signal, leaves no usable results, so
        // the pass starts over.
        if (poll(watched.data(), watched.size(), -1) < 0)
            continue;

        // Tests for any event, not just POLLIN: a closed pipe may show only as a hang-up. The read
        // then returns 0 and the program ends.
        if (watched[0].revents) {
            char buffer[256];
            const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0)
                return 0;
            input.append(buffer, size_t(count));
            // A read may bring several commands or part of one. From "save any\ndi" the loop runs
            // "save any" and keeps "di" until the rest arrives.
            for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1))
                runCommand(input.substr(0, end));
        }
        for (size_t i = 0; i < local.size(); ++i) {
            if (!watched[1 + i].revents)
                continue;
            IceAcceptStatus status;
            IceConn connection = IceAcceptConnection(local[i], &status);
            if (connection)
                connections.push_back(connection);
        }
        // Collects the connections that stay; a closed one is dropped by skipping the push_back at
        // the end.
        std::vector<IceConn> open;
        for (size_t i = 0; i < connections.size(); ++i) {
            IceConn connection = connections[i];
            if (watched[1 + local.size() + i].revents) {
                Bool replyReady = False;
                if (IceProcessMessages(connection, nullptr, &replyReady) != IceProcessMessagesSuccess) {
                    // The client went away without closing its session connection.
                    for (SmsConn client : std::vector<SmsConn>(clients)) {
                        // Finds the session that ran over this connection. After an orderly close
                        // onCloseConnection has already removed it, so "closed" is not reported
                        // twice.
                        if (SmsGetIceConnection(client) == connection) {
                            SmsCleanUp(client);
                            std::erase(clients, client);
                            report("closed");
                        }
                    }
                    // With negotiation on, IceCloseConnection would first ask the other side
                    // whether it agrees to close, and that side is gone.
                    IceSetShutdownNegotiation(connection, False);
                    IceCloseConnection(connection);
                    continue;
                }
            }
            // A connection whose setup was refused never becomes usable and would otherwise stay
            // in the poll list.
            if (IceConnectionStatus(connection) == IceConnectRejected) {
                IceCloseConnection(connection);
                continue;
            }
            open.push_back(connection);
        }
        connections = open;
    }
}
