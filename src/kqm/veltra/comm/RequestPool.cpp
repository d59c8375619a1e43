/*
 * Shares a bounded number of request connections among client addresses and gives each address its
 * own ordered queue of turns. A connection passes from admit to a thread, or first to its
 * address's waiting list, then through the serve function, which calls back readEnded, awaitTurn
 * and passTurn, and lastly to release. One mutex guards the counts, queues and per-address
 * records; the serve and member functions run without it, since serving calls back into methods
 * that lock it. An address's record lives while it has a connection open, so lookups made for a
 * place before its release find it.
 */
#include "kqm/veltra/comm/RequestPool.h"

#include <algorithm>
#include <string>
#include <utility>

#include "kqm/veltra/comm/CommandConnection.h"
#include "kqm/veltra/util/Diagnostics.h"
#include "kqm/veltra/util/VeltraThread.h"

namespace kqm::veltra::comm {

using Held = std::unique_lock<std::mutex>;

RequestPool::RequestPool(Serve serve, Member member) : serve_(std::move(serve)), member_(std::move(member)) {}

RequestPool::~RequestPool() { stop(); }

bool RequestPool::admit(const std::shared_ptr<CommandConnection>& connection) {
    joinEnded();
    Place place{connection, connection->socket().getInetAddress(), 0, std::chrono::steady_clock::now()};
    const uint32_t address = place.peer.toHostOrder();
    const bool member = member_(place.peer);
    const Held held(lock_);
    if (stopping_) return false;
    if (!roomFor(address, member)) {
        Source& source = sources_[address];
        if (!source.refusing) {
            source.refusing = true;
            util::diagnostics::printLine("WARNING:  ReliableCommServer:  Refused connections from " + place.peer.toString() + ": " +
                                         std::to_string(source.held()) + " of its own and " + std::to_string(open_ - givingUp_) +
                                         " in all are held (at most " + std::to_string(MAX_CONNECTIONS_PER_ADDRESS) + " and " +
                                         std::to_string(MAX_CONNECTIONS) + ")");
        }
        // The lookup above may have just created this record; one with nothing open would never be
        // released, so it goes here.
        if (source.open == 0) sources_.erase(address);
        return false;
    }
    Source& source = sources_[address];
    source.member = member;
    ++source.open;
    ++open_;
    // Tickets and turns both start at 0, so the first connection of a fresh record can be carried
    // out without waiting for another.
    place.ticket = source.nextTicket++;
    if (source.reading < MAX_READERS_PER_ADDRESS) toRead(source, std::move(place));
    else source.waiting.push_back(std::move(place));
    return true;
}

bool RequestPool::roomFor(uint32_t address, bool member) {
    const auto found = sources_.find(address);
    const int32_t own = found == sources_.end() ? 0 : found->second.held();
    if (own >= MAX_CONNECTIONS_PER_ADDRESS) return false;
    // Connections on their way out no longer count as held: with 300 open and 44 given up, 256 are
    // held and the pool is full. Giving up one more makes that 255, and the newcomer brings it
    // back to 256.
    if (open_ - givingUp_ < MAX_CONNECTIONS) return true;
    if (givingUp_ >= MAX_GIVING_UP) return false;
    Source* holder = largestHolder(address, false);
    if (!holder) holder = largestHolder(address, true);
    // A newcomer holding 3 displaces one of a holder's 10, but at 10 against 10 only a client
    // session's address may.
    if (!holder || (own >= holder->held() && !member)) return false;
    const auto oldest = holder->unread.begin();
    const Place& taken = oldest->second;
    holder->givenUp.insert(taken.ticket);
    ++givingUp_;
    taken.connection->socket().abandon();
    const std::string from = taken.peer.toString();
    util::diagnostics::printRefusal(givenUpLines_, from,
                                    "WARNING:  ReliableCommServer:  Closed a connection from " + from +
                                        " still being read to make room for one from " +
                                        platform::InetAddress(address).toString());
    // Erased last, because taken refers into this entry. The connection stays in open_ until its
    // thread releases it.
    holder->unread.erase(oldest);
    return true;
}

RequestPool::Source* RequestPool::largestHolder(uint32_t other, bool members) {
    Source* largest = nullptr;
    for (auto& [address, source] : sources_) {
        if (address == other || source.member != members || source.unread.empty()) continue;
        // A source's connections are read in the order of their tickets: its first unread one
        // has been read the longest.
        if (!largest || source.held() > largest->held() ||
            (source.held() == largest->held() &&
             source.unread.begin()->second.accepted < largest->unread.begin()->second.accepted))
            largest = &source;
    }
    return largest;
}

void RequestPool::toRead(Source& source, Place place) {
    ++source.reading;
    source.unread.emplace(place.ticket, place);
    ready_.push_back(std::move(place));
    // A woken thread counts as idle until it has the lock again, but its place is then still
    // queued, so the comparison holds: with 2 idle threads, a second queued place needs no new
    // thread and a third does.
    if (static_cast<int32_t>(ready_.size()) <= idle_) {
        work_.notify_one();
        return;
    }
    // The list keeps this reference valid for the thread while other readers are added or moved to
    // another list.
    Reader& reader = readers_.emplace_back();
    reader.thread = std::make_unique<util::VeltraThread>([this, &reader] { read(reader); }, std::string(THREAD_NAME));
    reader.thread->start();
}

void RequestPool::read(Reader& reader) {
    for (;;) {
        Place place;
        {
            Held held(lock_);
            ++idle_;
            work_.wait_for(held, std::chrono::milliseconds(IDLE_READER_TIME), [this] { return stopping_ || !ready_.empty(); });
            --idle_;
            // After a timeout a place that is ready is still taken. On a stop it is left alone,
            // since stop closes what is queued.
            if (stopping_ || ready_.empty()) {
                reader.done = true;
                return;
            }
            place = std::move(ready_.front());
            ready_.pop_front();
        }
        serve_(place);
        const Held held(lock_);
        release(place);
    }
}

void RequestPool::readEnded(const Place& place) {
    const Held held(lock_);
    Source& source = sources_.at(place.peer.toHostOrder());
    // Finds nothing when the place was given up, but the read still counted, so reading goes down
    // either way.
    source.unread.erase(place.ticket);
    --source.reading;
    if (stopping_ || source.waiting.empty()) return;
    Place next = std::move(source.waiting.front());
    source.waiting.pop_front();
    toRead(source, std::move(next));
}

bool RequestPool::givenUp(const Place& place) {
    const Held held(lock_);
    // The ticket stays in the set until release, and only unread places are given up, so after
    // readEnded the answer no longer changes.
    return sources_.at(place.peer.toHostOrder()).givenUp.count(place.ticket) != 0;
}

bool RequestPool::awaitTurn(const Place& place) {
    Held held(lock_);
    const Source& source = sources_.at(place.peer.toHostOrder());
    turned_.wait(held, [&] { return stopping_ || source.turn == place.ticket; });
    return !stopping_;
}

void RequestPool::passTurn(const Place& place) {
    const Held held(lock_);
    // Advances by one without looking at the ticket, so it must follow awaitTurn, and a failed
    // request must pass too. If ticket 5 passed while the turn was 4, ticket 4 would never match
    // and would wait until the stop.
    ++sources_.at(place.peer.toHostOrder()).turn;
    turned_.notify_all();
}

bool RequestPool::stopping() {
    const Held held(lock_);
    return stopping_;
}

void RequestPool::release(const Place& place) {
    --open_;
    const uint32_t address = place.peer.toHostOrder();
    Source& source = sources_.at(address);
    if (source.givenUp.erase(place.ticket) != 0) --givingUp_;
    // Turns and tickets go together with the record, so both restart at 0 for the address's next
    // connection.
    if (--source.open == 0) sources_.erase(address);
}

void RequestPool::joinEnded() {
    std::list<Reader> ended;
    {
        const Held held(lock_);
        for (auto at = readers_.begin(); at != readers_.end();) {
            // Taken before the splice, after which at belongs to the other list.
            const auto next = std::next(at);
            if (at->done) ended.splice(ended.end(), readers_, at);
            at = next;
        }
    }
    for (Reader& reader : ended) reader.thread->safeJoin();
}

void RequestPool::stop() {
    std::list<Reader> readers;
    std::deque<Place> dropped;
    {
        const Held held(lock_);
        stopping_ = true;
        // No thread takes these any more.
        dropped.swap(ready_);
        for (auto& [address, source] : sources_) {
            // Their requests are not taken: their clients are told by a reset. A thread that
            // reads one wakes, and closes it.
            for (const auto& [ticket, unread] : source.unread) unread.connection->socket().abandon();
            for (Place& place : source.waiting) {
                place.connection->socket().abandon();
                dropped.push_back(std::move(place));
            }
            source.waiting.clear();
        }
        for (const Place& place : dropped) sources_.at(place.peer.toHostOrder()).unread.erase(place.ticket);
        work_.notify_all();
        turned_.notify_all();
        // Joined outside the lock, because the threads need it to finish their reads and release
        // their places. A second stop finds the list empty.
        readers.swap(readers_);
    }
    // Closed now, not when the last copy goes: a connection kept open, reset by nobody, would
    // hold its client's request until the client's own time limit.
    for (const Place& place : dropped) place.connection->close();
    dropped.clear();
    for (Reader& reader : readers) reader.thread->safeJoin();
}

}  // namespace kqm::veltra::comm
