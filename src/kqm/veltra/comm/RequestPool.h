#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/InetAddress.h"

namespace kqm::veltra::util {
class VeltraThread;
}

namespace kqm::veltra::comm {

class CommandConnection;

// The threads that serve the command server's request connections, each connection on a
// thread of its own while its request is read, so that a slow or silent sender holds only
// its own connection, and the order in which the requests are carried out.
//
// Connections are taken per address: at most MAX_READERS_PER_ADDRESS of one address are
// read at once, its later ones wait (their deadlines running) until one of those reads ends;
// at most MAX_CONNECTIONS_PER_ADDRESS of one address, and MAX_CONNECTIONS in all, are held
// at once, and admit refuses any beyond, with a line for the first of a run from that
// address. The requests of one address are carried out in the order of their accepts (a
// ticket each), as a single thread serving one connection after another would carry them
// out: a client may send requests one after another without waiting for them, and they
// take effect in that order. Different addresses do not wait for each other.
//
// The threads ("Veltra.comm.ClientRequest") stay for IDLE_READER_TIME after their last
// connection, to take the next without the cost of a new thread.
class RequestPool {
public:
    static constexpr int32_t MAX_READERS_PER_ADDRESS = 8;
    static constexpr int32_t MAX_CONNECTIONS_PER_ADDRESS = 64;
    static constexpr int32_t MAX_CONNECTIONS = 256;
    static constexpr int32_t IDLE_READER_TIME = 5000;
    static constexpr std::string_view THREAD_NAME = "Veltra.comm.ClientRequest";

    // An admitted connection, where it comes from, its ticket and when it was accepted.
    struct Place {
        std::shared_ptr<CommandConnection> connection;
        platform::InetAddress peer;
        uint64_t ticket = 0;
        std::chrono::steady_clock::time_point accepted;
    };
    // What a thread does with a connection: reads its request, tells readEnded, carries it
    // out between awaitTurn and passTurn (when awaitTurn allows) and lets the connection go.
    // It returns only after passTurn.
    using Serve = std::function<void(const Place&)>;

    explicit RequestPool(Serve serve);
    RequestPool(const RequestPool&) = delete;
    RequestPool& operator=(const RequestPool&) = delete;
    // Stops.
    ~RequestPool();

    // Takes the connection on, accepted now, to be read at once or after the reads of its
    // address before it; false when it is refused (the caller closes it) or the pool stops.
    bool admit(const std::shared_ptr<CommandConnection>& connection);

    // The place's read has ended, whether it read its request or not.
    void readEnded(const Place& place);
    // Waits until the requests of the place's address accepted before it have been carried
    // out; false when the pool stops.
    bool awaitTurn(const Place& place);
    // The place's request has been carried out, or will not be.
    void passTurn(const Place& place);
    // Whether the pool stops.
    bool stopping();

    // Ends the reads in progress (their connections shut down), drops the connections that
    // wait, lets no request wait for its turn any more, and waits for the threads to end. A
    // request being carried out is finished first. Not on one of the pool's threads.
    void stop();

private:
    // The connections of one address held, and its turns.
    struct Source {
        int32_t open = 0;     // read, waiting or being let go of
        int32_t reading = 0;  // handed to a thread to be read
        std::deque<Place> waiting;
        uint64_t nextTicket = 0;
        uint64_t turn = 0;
        bool refusing = false;  // a refusal has been printed since its connections were last all let go of
    };
    struct Reader {
        std::unique_ptr<util::VeltraThread> thread;
        bool done = false;  // its run has let go of the pool
    };

    // Under the lock: the place goes to a thread to be read, an idle one or a new one.
    void toRead(Source& source, Place place);
    // A thread's run: serves the places handed to it until it has been idle too long.
    void read(Reader& reader);
    // Under the lock: the place's connection has been let go of.
    void release(const Place& place);
    // Joins the threads that have ended.
    void joinEnded();

    const Serve serve_;
    std::mutex lock_;  // guards what follows
    std::condition_variable work_;     // a place to read, or the stop
    std::condition_variable turned_;   // a turn passed, or the stop
    bool stopping_ = false;
    std::map<uint32_t, Source> sources_;  // by address, those with connections held
    int32_t open_ = 0;
    std::deque<Place> ready_;  // to be read by the next idle thread
    std::list<std::shared_ptr<CommandConnection>> reading_;  // read now
    std::list<Reader> readers_;
    int32_t idle_ = 0;  // threads waiting for a place
};

}  // namespace kqm::veltra::comm
