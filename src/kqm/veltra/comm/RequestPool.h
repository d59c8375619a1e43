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
#include <set>
#include <string_view>

#include "platform/InetAddress.h"
#include "platform/RefusalLog.h"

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
// at once. When all the places are held, a newcomer from an address that holds fewer than
// the largest holder, or from the address of an admitted client session (which the member
// function tells, asked for each newcomer), takes the place of a connection still being read:
// of the largest holders, the one whose connection has been read the longest, whatever their
// addresses. A client session's connection is taken only when no other address has one being
// read. That connection is abandoned (its read fails, and its close resets it, so that its
// client learns that its request was not taken), and a line says so (the same line at most
// once a second, see RefusalLog). Otherwise admit refuses the newcomer, with a line for the
// first of a run from that address. So however many addresses share the places, none is
// locked out by the others' connections, and a connection that is read promptly keeps its
// place. A place given up is let go of once its thread has seen the read fail; while
// MAX_GIVING_UP are on their way out, a newcomer that would need one more is refused, so
// that no more than MAX_CONNECTIONS + MAX_GIVING_UP connections are ever held.
//
// The requests of one address are carried out in the order of their accepts (a ticket each),
// as a single thread serving one connection after another would carry them out: a client may
// send requests one after another without waiting for them, and they take effect in that
// order. Different addresses do not wait for each other.
//
// The threads ("Veltra.comm.ClientRequest") stay for IDLE_READER_TIME after their last
// connection, to take the next without the cost of a new thread.
class RequestPool {
public:
    static constexpr int32_t MAX_READERS_PER_ADDRESS = 8;
    static constexpr int32_t MAX_CONNECTIONS_PER_ADDRESS = 64;
    static constexpr int32_t MAX_CONNECTIONS = 256;
    static constexpr int32_t MAX_GIVING_UP = 64;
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
    // Whether the address is an admitted client session's; asked for each newcomer, without
    // the pool's lock.
    using Member = std::function<bool(const platform::InetAddress&)>;

    RequestPool(Serve serve, Member member);
    RequestPool(const RequestPool&) = delete;
    RequestPool& operator=(const RequestPool&) = delete;
    // Stops.
    ~RequestPool();

    // Takes the connection on, accepted now, to be read at once or after the reads of its
    // address before it; false when it is refused (the caller closes it) or the pool stops.
    bool admit(const std::shared_ptr<CommandConnection>& connection);

    // The place's read has ended, whether it read its request or not. From then on it is
    // never given up.
    void readEnded(const Place& place);
    // Whether the place was given up to a newcomer: its read then fails, and a request it read
    // whole all the same is not to be carried out.
    bool givenUp(const Place& place);
    // Waits until the requests of the place's address accepted before it have been carried
    // out; false when the pool stops.
    bool awaitTurn(const Place& place);
    // The place's request has been carried out, or will not be.
    void passTurn(const Place& place);
    // Whether the pool stops.
    bool stopping();

    // Ends the reads in progress (their connections shut down; their threads close them),
    // closes at once every connection that no thread has taken yet, each with a reset, lets
    // no request wait for its turn any more, and waits for the threads to end. A request being
    // carried out is finished first. Not on one of the pool's threads.
    void stop();

private:
    // The connections of one address held, and its turns.
    struct Source {
        int32_t open = 0;     // read, waiting or being let go of
        int32_t reading = 0;  // handed to a thread to be read
        std::map<uint64_t, Place> unread;  // of those, not yet read nor given up, by ticket
        std::set<uint64_t> givenUp;  // open places given up to newcomers, by ticket
        bool member = false;  // a client session's address, as its latest newcomer was told
        std::deque<Place> waiting;
        uint64_t nextTicket = 0;
        uint64_t turn = 0;
        bool refusing = false;  // a refusal has been printed since its connections were last all let go of

        // The places it holds: those given up are on their way out.
        int32_t held() const { return open - static_cast<int32_t>(givenUp.size()); }
    };
    struct Reader {
        std::unique_ptr<util::VeltraThread> thread;
        bool done = false;  // its run has let go of the pool
    };
    // Under the lock: whether a newcomer from the address gets a place, a connection still
    // being read given up for it where it must.
    bool roomFor(uint32_t address, bool member);
    // Under the lock: of the addresses other than the one given, and of client sessions' or
    // of others', the holder of the most places that has a connection being read, the one
    // whose connection has been read the longest among equals; none when there is none.
    Source* largestHolder(uint32_t other, bool members);
    // Under the lock: the place goes to a thread to be read, an idle one or a new one.
    void toRead(Source& source, Place place);
    // A thread's run: serves the places handed to it until it has been idle too long.
    void read(Reader& reader);
    // Under the lock: the place's connection has been let go of.
    void release(const Place& place);
    // Joins the threads that have ended.
    void joinEnded();

    const Serve serve_;
    const Member member_;
    std::mutex lock_;  // guards what follows
    std::condition_variable work_;     // a place to read, or the stop
    std::condition_variable turned_;   // a turn passed, or the stop
    bool stopping_ = false;
    std::map<uint32_t, Source> sources_;  // by address, those with connections held
    int32_t open_ = 0;
    int32_t givingUp_ = 0;  // of open_: places given up, on their way out
    std::deque<Place> ready_;  // to be read by the next idle thread
    platform::RefusalLog givenUpLines_;  // of connections closed for newcomers
    std::list<Reader> readers_;
    int32_t idle_ = 0;  // threads waiting for a place
};

}  // namespace kqm::veltra::comm
