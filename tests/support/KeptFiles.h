#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "support/FileIdentity.h"

namespace test {

// What a file source of the screen tests read and decoded, kept across cases: every case
// starts a game that loads the same files again. A file is known by what it is, not by its
// path (FileIdentity), and by how it was read (How): a file written since, or another file at
// the same path, is read afresh. What failed to load is not kept, nor what would take the
// kept bytes past the cap. Any thread.
template <class How, class T>
class KeptFiles {
public:
    explicit KeptFiles(int64_t maxBytes) : mMaxBytes(maxBytes) {}

    // What was kept of the file at path read this way, or else what read(T&) gives (false:
    // a failure); bytesOf(const T&) is what a T holds, for the cap.
    template <class Read, class BytesOf>
    bool load(const std::string& path, const How& how, T& out, Read&& read, BytesOf&& bytesOf) {
        const std::optional<FileIdentity> file = FileIdentity::of(path);
        if (!file) return read(out);
        const Key key{*file, how};
        {
            std::lock_guard<std::mutex> held(mLock);
            const auto found = mKept.find(key);
            if (found != mKept.end()) {
                out = found->second;
                ++mHits;
                return true;
            }
        }
        T loaded;
        if (!read(loaded)) return false;
        out = loaded;
        const int64_t bytes = bytesOf(loaded);
        std::lock_guard<std::mutex> held(mLock);
        if (mKeptBytes + bytes <= mMaxBytes && mKept.emplace(key, std::move(loaded)).second) mKeptBytes += bytes;
        return true;
    }

    // Loads answered from what was kept, for tests of the caches themselves.
    int64_t hits() const {
        std::lock_guard<std::mutex> held(mLock);
        return mHits;
    }

private:
    using Key = std::pair<FileIdentity, How>;

    const int64_t mMaxBytes;
    mutable std::mutex mLock;
    std::map<Key, T> mKept;
    int64_t mKeptBytes = 0;
    int64_t mHits = 0;
};

}  // namespace test
