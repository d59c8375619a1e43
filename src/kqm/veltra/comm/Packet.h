#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kqm/veltra/comm/WriteBudget.h"
#include "kqm/veltra/util/ByteArrayDataInputStream.h"
#include "kqm/veltra/util/ByteArrayDataOutputStream.h"
#include "platform/DatagramSocket.h"
#include "platform/InetAddress.h"

namespace kqm::veltra::comm {

// One UDP peer packet of the session framework: a byte buffer that starts with a header,
// followed by a channel's message and, for private packets, a distribution list of peer
// numbers. All fields are big-endian, in the framework's stream encodings:
//
//   offset 0      1 byte   distribution: one of the DIST_ codes, written as DIST_PROXIMITY
//          1      int32    list offset: where a private packet's list begins, else 0
//          5      int64    sender clock (Clock::currentTime when the header was written)
//         13      int32    major type: the channel number
//         17      int32    minor type: the message type within the channel
//         21      string   sender name (16-bit byte count + modified UTF-8)
//     23 + n      ...      the message, written through outputStream()
//     after it    1 + 4k   private packets: a count byte k (0-127), then k int32 peer numbers
//     the rest             zero bytes up to the end of the buffer
//
// An outgoing packet's buffer holds 3 x (16-bit units of the sender name) + capacity + 22
// bytes, and every datagram sent from it carries the whole buffer. An incoming packet wraps
// received bytes: it keeps the length that arrived (a datagram longer than its buffer is cut
// to the buffer) and where it came from, and every read of it ends at that length, so bytes
// of an earlier, longer datagram are never read again.
//
// Outside bytes are trusted in nothing: the list offset and count of a received packet are
// checked against the header and the length that arrived before they are used.
//
// A packet has no lock: it belongs to one thread at a time.
class Packet {
public:
    static constexpr int32_t DEFAULT_BUFFER_LENGTH = 1000;
    static constexpr int32_t MODE_OUTGOING = 0;
    static constexpr int32_t MODE_INCOMING = 1;
    static constexpr int8_t DIST_PRIVATE = 73;    // 'I': to the peers of the distribution list
    static constexpr int8_t DIST_PUBLIC = 71;     // 'G': to a public group; the server refuses it
    static constexpr int8_t DIST_PROXIMITY = 80;  // 'P': to the peers that see the sender
    static constexpr int8_t DIST_BROADCAST = 66;  // 'B': to every peer
    // The header without the sender name's bytes; the most peer numbers a list carries.
    static constexpr int32_t HEADER_LENGTH_WITHOUT_NAME = 23;
    static constexpr int32_t MAX_DISTRIBUTION_LIST = 127;

    // The header's fields as read from a packet.
    struct Header {
        int8_t distribution = 0;
        int32_t listOffset = 0;
        int64_t senderClock = 0;
        int32_t majorType = 0;
        int32_t minorType = 0;
        std::string senderName;
    };

    // Outgoing, with room for capacity bytes of message (DEFAULT_BUFFER_LENGTH when not
    // given); writes the header. IllegalArgumentException for a negative capacity, a buffer
    // beyond the int32 range or a header that does not fit the buffer (capacity 0 with a name
    // of three-byte characters or an empty one); UTFDataFormatException for a name longer than
    // a string holds.
    Packet(std::string_view senderName, int32_t majorType, int32_t minorType);
    Packet(std::string_view senderName, int32_t majorType, int32_t minorType, int32_t capacity);
    // Incoming, to receive into: a zeroed buffer of DEFAULT_BUFFER_LENGTH or of the given size
    // (IllegalArgumentException when negative), all of which counts as arrived until a
    // receive.
    Packet();
    explicit Packet(int32_t size);
    // Incoming, over bytes that arrived another way (over the command link); source is the
    // address of the connection they came on, and the packet has no source port (-1) unless
    // one is given (a datagram's bytes taken apart from its socket).
    Packet(std::vector<uint8_t> bytes, const platform::InetAddress& source, int32_t sourcePort = -1);
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    int32_t mode() const { return mode_; }

    // Incoming: reading starts again at the start of what arrived. Outgoing: the buffer is
    // zeroed and writing starts again at 0, the header discarded too.
    void reset();
    // Outgoing: reset, then a header with the three values and the framework clock's time:
    // the buffer is reused for a new message and keeps its size. When the new header does not
    // fit (IllegalArgumentException) the packet is left as it was. IllegalStateException for
    // an incoming packet.
    void resetOutgoing(std::string_view senderName, int32_t majorType, int32_t minorType);

    // The reader over what arrived (incoming), or null.
    util::ByteArrayDataInputStream* inputStream() { return inputStream_ ? &*inputStream_ : nullptr; }
    // The writer over the buffer (outgoing), or null.
    util::ByteArrayDataOutputStream* outputStream() { return outputStream_ ? &*outputStream_ : nullptr; }

    // Sends bytes() as one datagram to the endpoint; the socket's failures pass out.
    void send(platform::DatagramSocket& socket, const platform::InetAddress& address, int32_t port) const;
    // Incoming: waits for the next datagram on the socket and takes it into the buffer (the
    // first size-of-buffer bytes of it), with its length and source; reading starts at its
    // start. The socket's failures pass out, and the packet then holds nothing (length 0).
    // IllegalStateException for an outgoing packet.
    void receive(platform::DatagramSocket& socket);

    // Incoming: reads the header from the start of what arrived; the input stream is then
    // positioned at the message. EOFException when it is cut, UTFDataFormatException for a
    // malformed name. IllegalStateException for an outgoing packet.
    Header readHeader();

    // Stores the distribution byte at offset 0.
    Packet& setDistribution(int8_t mode);
    // The byte at offset 0; 0 when nothing arrived.
    int8_t getDistributionMode() const;
    // Private packets only (false and nothing changed otherwise): appends the list at the
    // write position, a count byte and each peer number as an int32, and stores the list's
    // offset in the header. When the list does not fit what is left of the buffer
    // (EOFException) or holds more than MAX_DISTRIBUTION_LIST peers
    // (IllegalArgumentException), nothing is written and the caller must not send the packet.
    bool setDistributionList(std::span<const int32_t> peerNumbers);
    // Whether setDistributionList with that many peers would write its list: nothing when it
    // would, else the failure it would throw (IllegalArgumentException beyond
    // MAX_DISTRIBUTION_LIST, EOFException when the list does not fit what is left).
    void checkDistributionList(size_t count) const;
    // Private packets only (none otherwise): the peer numbers of the list whose count byte
    // is at offset, in stored order. None too when the offset does not lie after the header
    // and inside what was written or arrived, the count is negative, or fewer than 4 x count
    // bytes follow it.
    std::optional<std::vector<int32_t>> getDistributionList(int32_t offset) const;

    // Incoming: the length that arrived. Outgoing: the bytes written.
    int32_t length() const;
    // What a datagram or a reliable send of this packet carries: an outgoing packet's whole
    // buffer, an incoming packet's bytes that arrived.
    std::span<const uint8_t> bytes() const;
    // bytes() as pieces that nothing changes again (WriteBudget::piecesOf), for sends that
    // keep them (a reliable send queues them on each destination's connection: one set of
    // pieces for them all). An incoming packet makes them at the first call and gives the
    // same ones until its bytes change (a receive, setDistribution); an outgoing one, whose
    // stream may still write, copies at each call.
    WriteBudget::Pieces sharedPieces();
    // The read position (incoming) or the write position (outgoing).
    int32_t nextByteIndex() const;

    // Where an incoming packet came from: the datagram's sender, or the command link
    // connection's address with port -1. The wildcard address and port -1 when unknown.
    const platform::InetAddress& sourceAddress() const { return sourceAddress_; }
    int32_t sourcePort() const { return sourcePort_; }

private:
    // The header at the write position; the caller has checked that it fits.
    void writeHeader(int32_t majorType, int32_t minorType, std::string_view senderName);
    // The input stream over the first `arrived` bytes, reading from 0.
    void arrived(int32_t arrived);
    // The header's length per its name's count field, or -1 when no whole count arrived.
    int32_t headerLength() const;

    std::optional<util::ByteArrayDataInputStream> inputStream_;
    std::optional<util::ByteArrayDataOutputStream> outputStream_;
    std::vector<uint8_t> byteArray_;
    // An incoming packet's sharedPieces(), once made.
    std::optional<WriteBudget::Pieces> shared_;
    int32_t mode_ = MODE_INCOMING;
    int32_t arrived_ = 0;
    platform::InetAddress sourceAddress_;
    int32_t sourcePort_ = -1;
};

}  // namespace kqm::veltra::comm
