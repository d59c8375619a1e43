#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vrk::ge::util {

// Bounds a walk over text files that include further files (the configuration's "config"
// lines, the resource sources' ".include"): how deep the includes nest and how many files are
// read in all. Without the second bound a file that includes another several times, level
// after level, reads that many to the power of the depth. One budget serves one walk, on
// one thread.
class IncludeBudget {
public:
    // maxDepth: files open one inside another, at most (the walk's first file is at depth 0,
    // each include one deeper); maxFiles: files read in all.
    IncludeBudget(int32_t maxDepth, int32_t maxFiles) : mMaxDepth(maxDepth), mMaxFiles(maxFiles), mFilesLeft(maxFiles) {}

    // Why the next file, at the present depth, may not be read; nullopt when it may.
    std::optional<std::string> refusal() const;
    // One file was read.
    void countFile() { --mFilesLeft; }

    // One include deeper while it lives.
    class Level {
    public:
        explicit Level(IncludeBudget& budget) : mBudget(budget) { ++mBudget.mDepth; }
        ~Level() { --mBudget.mDepth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        IncludeBudget& mBudget;
    };
    [[nodiscard]] Level deeper() { return Level(*this); }

private:
    int32_t mMaxDepth;
    int32_t mMaxFiles;
    int32_t mDepth = 0;
    int32_t mFilesLeft;
};

}  // namespace vrk::ge::util
