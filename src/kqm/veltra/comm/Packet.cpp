/*
 * Builds, sends and parses peer packets over one byte buffer, with an output stream on it for
 * outgoing packets and an input stream for incoming ones. Header, message and list go through the
 * output stream in that order, while the distribution byte and the list offset are patched
 * straight into the buffer. On the incoming side the arrived length bounds the reader and the list
 * checks. Both resetOutgoing and setDistributionList check sizes before they change anything.
 */
#include "kqm/veltra/comm/Packet.h"

#include <algorithm>
#include <cstring>

#include "kqm/veltra/util/Clock.h"
#include "kqm/veltra/util/StreamRegion.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace kqm::veltra::comm {

namespace {
// Offsets of the header's fields.
constexpr int32_t LIST_OFFSET_AT = 1;
// Where the name's two-byte length starts: 1 + 4 + 8 + 4 + 4 = 21.
constexpr int32_t NAME_AT = 21;

// The header's length with the name, or UTFDataFormatException when no string holds it.
int64_t headerLengthOf(std::string_view senderName) {
    const size_t nameBytes = platform::str::modifiedUtf8Length(senderName);
    if (nameBytes > static_cast<size_t>(util::ByteArrayDataOutputStream::MAX_UTF_LENGTH))
        throw platform::UTFDataFormatException("sender name of " + std::to_string(nameBytes) + " bytes");
    return Packet::HEADER_LENGTH_WITHOUT_NAME + static_cast<int64_t>(nameBytes);
}

int32_t bigEndianInt(const uint8_t* p) {
    // Each byte is widened to unsigned first, because shifting a byte of 128 or more by 24 as a
    // signed int would not fit. Four bytes of 255 give -1.
    return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]});
}
}  // namespace

Packet::Packet(std::string_view senderName, int32_t majorType, int32_t minorType)
    : Packet(senderName, majorType, minorType, DEFAULT_BUFFER_LENGTH) {}

Packet::Packet(std::string_view senderName, int32_t majorType, int32_t minorType, int32_t capacity) : mode_(MODE_OUTGOING) {
    if (capacity < 0) throw platform::IllegalArgumentException("packet capacity " + std::to_string(capacity));
    const int64_t header = headerLengthOf(senderName);
    // Three bytes per UTF-16 unit is the most a name can take in modified UTF-8. For the name
    // "abc" and capacity 1000 the buffer is 9 + 1000 + 22 = 1031 bytes; the header uses 26 and
    // leaves 1005. The sum is made in 64 bits so that the range check below sees the true value.
    const int64_t size = 3 * int64_t{platform::str::utf16Length(senderName)} + capacity + 22;
    if (size > INT32_MAX) throw platform::IllegalArgumentException("packet of " + std::to_string(size) + " bytes");
    if (header > size)
        throw platform::IllegalArgumentException("a header of " + std::to_string(header) + " bytes does not fit a packet of " +
                                                 std::to_string(size));
    byteArray_.assign(static_cast<size_t>(size), 0);
    // The stream writes into byteArray_ itself, so the buffer must have its final size before
    // this.
    outputStream_.emplace(byteArray_);
    writeHeader(majorType, minorType, senderName);
}

Packet::Packet() : Packet(DEFAULT_BUFFER_LENGTH) {}

Packet::Packet(int32_t size) {
    if (size < 0) throw platform::IllegalArgumentException("packet of " + std::to_string(size) + " bytes");
    byteArray_.assign(static_cast<size_t>(size), 0);
    arrived(size);
}

Packet::Packet(std::vector<uint8_t> bytes, const platform::InetAddress& source, int32_t sourcePort)
    : byteArray_(std::move(bytes)), sourceAddress_(source), sourcePort_(sourcePort) {
    arrived(util::region::checkedArraySize(byteArray_.size()));
}

void Packet::reset() {
    if (mode_ == MODE_INCOMING) {
        inputStream_->reset();
    } else {
        // The whole buffer is sent, not just the written part, so leftovers of a longer earlier
        // message would otherwise go out behind a shorter one.
        std::fill(byteArray_.begin(), byteArray_.end(), uint8_t{0});
        outputStream_->reset();
    }
}

void Packet::resetOutgoing(std::string_view senderName, int32_t majorType, int32_t minorType) {
    if (mode_ != MODE_OUTGOING) throw platform::IllegalStateException("resetOutgoing of an incoming packet");
    const int64_t header = headerLengthOf(senderName);
    if (header > static_cast<int64_t>(byteArray_.size()))
        throw platform::IllegalArgumentException("a header of " + std::to_string(header) + " bytes does not fit a packet of " +
                                                 std::to_string(byteArray_.size()));
    // Discards the old content, hence the size check above it.
    reset();
    writeHeader(majorType, minorType, senderName);
}

void Packet::writeHeader(int32_t majorType, int32_t minorType, std::string_view senderName) {
    util::ByteArrayDataOutputStream& out = *outputStream_;
    out.writeByte(DIST_PROXIMITY);
    // The list offset stays 0 until setDistributionList patches it.
    out.writeInt(0);
    out.writeLong(util::Clock::currentTime());
    out.writeInt(majorType);
    out.writeInt(minorType);
    out.writeUTF(senderName);
}

void Packet::arrived(int32_t length) {
    // Pieces made earlier hold the previous bytes.
    shared_.reset();
    arrived_ = length;
    inputStream_.emplace(std::span<const uint8_t>(byteArray_), 0, length);
}

void Packet::send(platform::DatagramSocket& socket, const platform::InetAddress& address, int32_t port) const {
    socket.send(bytes(), address, port);
}

void Packet::receive(platform::DatagramSocket& socket) {
    if (mode_ != MODE_INCOMING) throw platform::IllegalStateException("receive into an outgoing packet");
    // Emptied before the wait, so that if the socket throws, the packet does not still show the
    // previous datagram and its source.
    arrived(0);
    sourceAddress_ = platform::InetAddress();
    sourcePort_ = -1;
    const platform::DatagramSocket::Received received = socket.receive(byteArray_);
    sourceAddress_ = received.address;
    sourcePort_ = received.port;
    // A reported length of 1500 with a 1000-byte buffer counts as 1000 arrived.
    arrived(std::clamp<int32_t>(received.length, 0, static_cast<int32_t>(byteArray_.size())));
}

Packet::Header Packet::readHeader() {
    if (mode_ != MODE_INCOMING) throw platform::IllegalStateException("readHeader of an outgoing packet");
    util::ByteArrayDataInputStream& in = *inputStream_;
    // Rewinding first lets the header be read again after part of the message was read.
    in.reset();
    Header header;
    header.distribution = in.readByte();
    header.listOffset = in.readInt();
    header.senderClock = in.readLong();
    header.majorType = in.readInt();
    header.minorType = in.readInt();
    header.senderName = in.readUTF();
    return header;
}

Packet& Packet::setDistribution(int8_t mode) {
    shared_.reset();
    // Written past the stream, so the write position does not move.
    if (!byteArray_.empty()) byteArray_[0] = static_cast<uint8_t>(mode);
    return *this;
}

int8_t Packet::getDistributionMode() const { return length() > 0 ? static_cast<int8_t>(byteArray_[0]) : int8_t{0}; }

bool Packet::setDistributionList(std::span<const int32_t> peerNumbers) {
    if (getDistributionMode() != DIST_PRIVATE) return false;
    checkDistributionList(peerNumbers.size());
    util::ByteArrayDataOutputStream& out = *outputStream_;
    // Taken before the count byte is written, so the offset points at that byte.
    const int32_t offset = out.size();
    out.writeByte(static_cast<int32_t>(peerNumbers.size()));
    for (const int32_t peer : peerNumbers) out.writeInt(peer);
    // Patches the offset in big-endian order into bytes 1 to 4: offset 300 is stored as 0, 0, 1,
    // 44.
    for (int i = 0; i < 4; ++i) byteArray_[static_cast<size_t>(LIST_OFFSET_AT + i)] = static_cast<uint8_t>(offset >> (24 - 8 * i));
    return true;
}

void Packet::checkDistributionList(size_t count) const {
    if (mode_ != MODE_OUTGOING) throw platform::IllegalStateException("a distribution list for an incoming packet");
    if (count > static_cast<size_t>(MAX_DISTRIBUTION_LIST))
        throw platform::IllegalArgumentException("a distribution list of " + std::to_string(count) + " peers");
    // Three peers need 1 + 12 = 13 bytes.
    const int32_t listLength = 1 + 4 * static_cast<int32_t>(count);
    const int32_t left = outputStream_->available();
    if (left < listLength)
        throw platform::EOFException("a distribution list of " + std::to_string(listLength) + " bytes with " +
                                     std::to_string(left) + " left");
}

int32_t Packet::headerLength() const {
    // Both bytes of the name's length, at 21 and 22, must be present before they are read.
    if (length() < NAME_AT + 2) return -1;
    return HEADER_LENGTH_WITHOUT_NAME + (byteArray_[NAME_AT] << 8 | byteArray_[NAME_AT + 1]);
}

std::optional<std::vector<int32_t>> Packet::getDistributionList(int32_t offset) const {
    if (getDistributionMode() != DIST_PRIVATE) return std::nullopt;
    const int32_t end = length();
    const int32_t header = headerLength();
    // A name length that claims more than arrived puts the header's end past the packet's end, so
    // no offset passes both tests.
    if (header < 0 || offset < header || offset >= end) return std::nullopt;
    // The count is read as a signed byte, which is why lists stop at 127: 128 would come back as
    // -128 and be refused.
    const int8_t count = static_cast<int8_t>(byteArray_[static_cast<size_t>(offset)]);
    // At offset 40 a count of 3 needs a length of at least 40 + 1 + 12 = 53. The 64-bit sum cannot
    // wrap for large offsets.
    if (count < 0 || int64_t{offset} + 1 + 4 * int64_t{count} > end) return std::nullopt;
    std::vector<int32_t> peers(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) peers[static_cast<size_t>(i)] = bigEndianInt(&byteArray_[static_cast<size_t>(offset + 1 + 4 * i)]);
    return peers;
}

int32_t Packet::length() const { return mode_ == MODE_INCOMING ? arrived_ : outputStream_->size(); }

std::span<const uint8_t> Packet::bytes() const {
    const std::span<const uint8_t> all(byteArray_);
    // For an outgoing packet this is usually longer than length(), which counts only the bytes
    // written.
    return mode_ == MODE_INCOMING ? all.first(static_cast<size_t>(arrived_)) : all;
}

WriteBudget::Pieces Packet::sharedPieces() {
    if (shared_) return *shared_;
    WriteBudget::Pieces made = WriteBudget::piecesOf(bytes());
    // Only an incoming packet keeps its pieces, because writes through outputStream() would change
    // the bytes without clearing shared_.
    if (mode_ == MODE_INCOMING) shared_ = made;
    return made;
}

int32_t Packet::nextByteIndex() const { return mode_ == MODE_INCOMING ? inputStream_->position() : outputStream_->size(); }

}  // namespace kqm::veltra::comm
