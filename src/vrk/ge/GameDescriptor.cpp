/*
 * Turns a game's summary into bytes and back, and registers the record type with the serializer
 * during static initialization. The two directions mirror each other field by field, with a flag
 * byte before each part that may be absent. Writing lets its exceptions out, while reading catches
 * them, prints how far it got and marks the stream failed.
 */
#include "vrk/ge/GameDescriptor.h"

#include <iostream>

#include "platform/Exceptions.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge {

namespace {

const bool kGameDescriptorRegistered = io::SerialMgr::registerRecord(
    io::VRKSerialTypes::GAMEDESCRIPTOR, io::VRKSerialTypes::GAMEDESCRIPTOR_ARRAY, GameDescriptor::CLASS_NAME,
    [] { return platform::ObjectPtr(std::make_shared<GameDescriptor>()); }, 512);

// A string field's flag byte and, when present, the string.
void writeOptional(io::VRKDataOutputStream& out, const std::optional<std::string>& s) {
    // The flag keeps a missing string apart from an empty one: missing is the single byte 0, empty
    // is 1 followed by an empty string.
    out.writeByte(s ? 1 : 0);
    if (s) out.writeUTF(s);
}

std::string textOf(const std::optional<std::string>& s) { return s.value_or("null"); }

}  // namespace

void GameDescriptor::write(io::VRKDataOutputStream& out) {
    out.writeByte(mScenario);
    out.writeShort(mLength);
    out.writeByte(mDifficulty);
    out.writeByte(mAISetting);
    writeOptional(out, mName);
    out.writeShort(mTimerSeconds);
    out.writeByte(mMaxPlayers);
    out.writeByte(mCurrentPlayers);
    out.writeByte(mHumanPlayers);
    out.writeByte(mCreatorIndex);
    // A list that exists but is empty sends 1 and then a count of 0, so it comes back as an empty
    // list and not as a missing one.
    out.writeByte(mPlayerNames ? 1 : 0);
    if (mPlayerNames) {
        // The reader takes the count as a signed short, so 32768 would come back as -32768.
        if (mPlayerNames->size() > 32767)
            throw platform::IllegalArgumentException("more player names than a 16-bit count holds");
        out.writeShort(static_cast<int32_t>(mPlayerNames->size()));
        // Names A, B, C travel as C, B, A. read() fills its vector from the highest index down,
        // which restores the order, so the two loops must change together.
        for (auto name = mPlayerNames->rbegin(); name != mPlayerNames->rend(); ++name) out.writeUTF(*name);
    }
    writeOptional(out, mHostIPAddress);
}

void GameDescriptor::read(io::VRKDataInputStream& in) {
    // Where the read stood, for the failure's line: see the class comment of the layout.
    int32_t progress = 0;
    // Only a flag of exactly 1 fills an optional field; otherwise the member keeps its value, so
    // the record should be a new one.
    try {
        mScenario = in.readByte();
        progress = 1;
        mLength = in.readShort();
        progress = 2;
        mDifficulty = in.readByte();
        progress = 3;
        mAISetting = in.readByte();
        progress = 4;
        if (in.readByte() == 1) {
            // The jump shows whether a name was present: a failure at the turn timer prints 101
            // after a name and 5 without one.
            progress = 100;
            mName = in.readUTF();
        }
        ++progress;
        mTimerSeconds = in.readShort();
        ++progress;
        mMaxPlayers = in.readByte();
        ++progress;
        mCurrentPlayers = in.readByte();
        ++progress;
        mHumanPlayers = in.readByte();
        ++progress;
        mCreatorIndex = in.readByte();
        ++progress;
        if (in.readByte() == 1) {
            progress = 1000;
            const int32_t count = in.readShort();
            // From here each name read adds one, so a failure in the third name prints 1003.
            progress = 1001;
            // Each name takes at least its 2-byte length.
            in.checkCount(count, int64_t{2} * count, "player names");
            // The count is signed and must pass checkCount first, because a negative one converted
            // to size_t would ask for a huge vector.
            std::vector<std::optional<std::string>> names(static_cast<size_t>(count));
            for (int32_t i = count - 1; i >= 0; --i) {
                names[static_cast<size_t>(i)] = in.readUTF();
                ++progress;
            }
            // The list is stored only once complete, so a failure among the names leaves
            // mPlayerNames as it was.
            mPlayerNames = std::move(names);
        }
        if (in.readByte() == 1) {
            progress = 10000;
            mHostIPAddress = in.readUTF();
            progress = 10001;
        }
    } catch (const std::exception& e) {
        // The exception stops here and the fields already read stay set, so the failed mark is
        // what tells the caller.
        std::cout << "Exception in read at " << progress << " " << platform::describe(e) << std::endl;
        in.markFailed();
    }
}

int32_t GameDescriptor::getSerialType() const { return io::VRKSerialTypes::GAMEDESCRIPTOR; }

std::string GameDescriptor::toString() const {
    std::string names = "null";
    if (mPlayerNames) {
        names = "[";
        for (size_t i = 0; i < mPlayerNames->size(); ++i) names += (i ? ", " : "") + textOf((*mPlayerNames)[i]);
        names += "]";
    }
    // mPingTime is printed although write() does not send it, so a newly read record shows 0.
    return "\nGameDescriptor: "
           "\n\t mScenario: " + std::to_string(mScenario) +
           "\n\t mLength: " + std::to_string(mLength) +
           "\n\t mDifficulty: " + std::to_string(mDifficulty) +
           "\n\t mAISetting: " + std::to_string(mAISetting) +
           "\n\t mName: " + textOf(mName) +
           "\n\t mTimerSeconds: " + std::to_string(mTimerSeconds) +
           "\n\t mMaxPlayers: " + std::to_string(mMaxPlayers) +
           "\n\t mCurrentPlayers: " + std::to_string(mCurrentPlayers) +
           "\n\t mHumanPlayers: " + std::to_string(mHumanPlayers) +
           "\n\t mCreatorIndex: " + std::to_string(mCreatorIndex) +
           "\n\t mPlayerNames: " + names +
           "\n\t mHostIPAddress: " + textOf(mHostIPAddress) +
           "\n\t mPingTime: " + std::to_string(mPingTime);
}

}  // namespace vrk::ge
