#include "bookshell/server/BookServe.h"

#include "bookshell/server/BookRequest.h"
#include "bookshell/server/PageServer.h"
#include "common/Errors.h"

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <mutex>

int RunBookServer(TBookReader& reader, int port, std::ostream& out) {
    std::string homePage;
    try {
        homePage = reader.HomePageName();
    } catch (const Exception& error) {
        std::cerr << error.Message() << std::endl;
        return 1;
    }

    // The stop signals are taken by sigwait below; blocked before the listener starts, so its
    // threads inherit the mask and never receive them.
    sigset_t stopSignals, oldMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &oldMask);

    int result = 0;
    {
        std::mutex requestLock;  // outlives the listener, whose threads use it
        THTTPListener listener;
        listener.BoundIP = "127.0.0.1";
        listener.Port = port;
        listener.OnCommandGet = [&](THTTPRequestInfo& request, THTTPResponseInfo& response) {
            ServeBookRequest(reader, requestLock, request, response);
        };
        try {
            listener.SetActive(true);
        } catch (const Exception& error) {
            std::cerr << error.Message() << std::endl;
            result = 1;
        }
        if (result == 0) {
            out << "http://" << listener.BoundIP << ":" << listener.BoundPort() << homePage << std::endl;
            int signal = 0;
            while (sigwait(&stopSignals, &signal) != 0) {
            }
        }
    }  // the listener stops, closes its connections and joins its threads here

    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    return result;
}
