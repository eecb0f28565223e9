// A session manager of the X session management protocol for one client, driven from standard
// input, for the end-to-end test of the end of a desktop session. It prints what the client
// does, one event a line, and acts as a desktop's session manager would:
//   listening NETWORK_IDS            once, for the client's SESSION_MANAGER
//   registered / save-done SUCCESS / interact-request / interact-done CANCEL / closed
// Commands on standard input: "shutdown any" or "shutdown none" (the interaction allowed). A
// shutdown that the client does not cancel ends with Die; a cancelled one with
// ShutdownCancelled. With " held" after it (say "shutdown none held"), Die waits for the command
// "die", so that a test can look at the client between its save and its end.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

SmsConn client = nullptr;
IceConn clientIce = nullptr;
bool shuttingDown = false;
bool cancelled = false;
bool holdDie = false;
bool dieHeld = false;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

Bool acceptAnyHost(char*) {
    return True;
}

// The library's own handler ends the program when the client goes away; here the client's
// going is one of the events.
void keepGoing(IceConn) {}

Status registerClient(SmsConn conn, SmPointer, char* previousId) {
    static char id[] = "1vantrelixtest";
    SmsRegisterClientReply(conn, id);
    if (previousId) std::free(previousId);
    say("registered");
    // A new client gets a first local save, as the protocol asks.
    SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

void interactRequest(SmsConn conn, SmPointer, int) {
    say("interact-request");
    SmsInteract(conn);
}

void interactDone(SmsConn, SmPointer, Bool cancelShutdown) {
    cancelled = cancelled || cancelShutdown;
    say(std::string("interact-done ") + (cancelShutdown ? "cancel" : "go-on"));
}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfPhase2Request(SmsConn conn, SmPointer) {
    SmsSaveYourselfPhase2(conn);
}

void saveYourselfDone(SmsConn conn, SmPointer, Bool success) {
    say(std::string("save-done ") + (success ? "success" : "failure"));
    if (!shuttingDown) return;
    shuttingDown = false;
    if (cancelled)
        SmsShutdownCancelled(conn);
    else if (holdDie)
        dieHeld = true;
    else
        SmsDie(conn);
    cancelled = false;
}

void closeConnection(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    SmsCleanUp(conn);
    client = nullptr;
    say("closed");
}

void setProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
    std::free(props);
}
void deleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}
void getProperties(SmsConn conn, SmPointer) {
    SmsReturnProperties(conn, 0, nullptr);
}

Status newClient(SmsConn conn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
    client = conn;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

void command(const std::string& line) {
    if (client && line == "die" && dieHeld) {
        dieHeld = false;
        SmsDie(client);
        return;
    }
    if (!client || line.rfind("shutdown ", 0) != 0) {
        say("ignored " + line);
        return;
    }
    shuttingDown = true;
    cancelled = false;
    const std::string held = " held";
    holdDie = line.size() > held.size() &&
              line.compare(line.size() - held.size(), held.size(), held) == 0;
    const std::string style = line.substr(0, line.size() - (holdDie ? held.size() : 0));
    SmsSaveYourself(client, SmSaveBoth, True,
                    style == "shutdown any" ? SmInteractStyleAny : SmInteractStyleNone, False);
}

}  // namespace

int main() {
    IceSetIOErrorHandler(keepGoing);
    char error[256] = "";
    if (!SmsInitialize("vantrelix-test", "1", newClient, nullptr, acceptAnyHost, sizeof error,
                       error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], acceptAnyHost);
    char* ids = IceComposeNetworkIdList(count, listeners);
    say(std::string("listening ") + ids);
    std::free(ids);

    std::string input;
    for (;;) {
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < count; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        if (clientIce) fds.push_back({IceConnectionNumber(clientIce), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) return 1;

        // The client's slot, should it have one, is the last; a connection accepted below
        // is polled from the next turn on.
        IceConn polledClient = clientIce;

        if (fds[0].revents) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {  // the test is done with us
                IceFreeListenObjs(count, listeners);
                return 0;
            }
            input.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                command(input.substr(0, end));
                input.erase(0, end + 1);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (!fds[1 + i].revents) continue;
            IceAcceptStatus status;
            IceConn ice = IceAcceptConnection(listeners[i], &status);
            if (!ice) continue;
            // The connection setup runs through messages of its own.
            IceConnectStatus state;
            while ((state = IceConnectionStatus(ice)) == IceConnectPending)
                if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) break;
            if (state == IceConnectAccepted)
                clientIce = ice;
            else
                IceCloseConnection(ice);
        }
        if (polledClient && polledClient == clientIce && fds.back().revents) {
            if (IceProcessMessages(clientIce, nullptr, nullptr) == IceProcessMessagesIOError) {
                IceSetShutdownNegotiation(clientIce, False);
                IceCloseConnection(clientIce);
                clientIce = nullptr;
                if (client) {
                    SmsCleanUp(client);
                    client = nullptr;
                }
                say("closed");
            }
        }
    }
}
