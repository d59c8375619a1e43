/*
 * Writes and reads the header as a plain run of fields. Both directions must keep the same order
 * and the same version test, because no marker in the stream tells which field comes next. Reading
 * turns a standard exception into a failed stream and a false result.
 */
#include "vrk/ge/screens/SavedGameHeader.h"

#include <ctime>
#include <optional>

#include "platform/Exceptions.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::screens {

namespace {

std::string readText(io::VRKDataInputStream& in) {
    const std::optional<std::string> text = io::VRKDataInputStream::readUTF(in);
    // The limit counts bytes: 256 pass, 257 fail the stream. An absent text is read as an empty
    // one.
    if (text && text->size() > SavedGameHeader::MAX_TEXT) {
        in.markFailed();
        throw platform::IOException("a header text of " + std::to_string(text->size()) + " bytes");
    }
    return text.value_or(std::string());
}

}  // namespace

void SavedGameHeader::write(io::VRKDataOutputStream& out) const {
    out.writeInt(version);
    out.writeUTF(description);
    out.writeInt(scenario);
    out.writeInt(round);
    out.writeInt(limit);
    if (version >= FIRST_DATED_VERSION) {
        out.writeUTF(versionText);
        out.writeUTF(date);
    }
}

bool SavedGameHeader::read(io::VRKDataInputStream& in) {
    try {
        version = in.readInt();
        description = readText(in);
        scenario = in.readInt();
        round = in.readInt();
        limit = in.readInt();
        if (version >= FIRST_DATED_VERSION) {
            versionText = readText(in);
            date = readText(in);
        } else {
            // Clears what an earlier read into the same header may have left.
            versionText.clear();
            date.clear();
        }
        return true;
    } catch (const std::exception&) {
        in.markFailed();
        return false;
    }
}

std::string SavedGameHeader::today() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // The date takes ten characters and a terminator, 11 of the 16 bytes.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

}  // namespace vrk::ge::screens
