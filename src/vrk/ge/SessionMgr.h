#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "platform/Observable.h"
#include "platform/Value.h"
#include "vrk/ge/ResetListener.h"

namespace vrk::ge {

class GameDescriptor;
namespace util {
class HashVector;
class IncludeBudget;
}  // namespace util
namespace io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace io

// The program's configuration and the state of the current session. Parameters are typed
// values by key (integer, boolean, float, text, list, tag table); a key's type is fixed by
// the value it already holds, and putParameter converts the text it is given to that type.
// Observers hear the key of every announced change, and "GAME_START" / "GAME_END".
class SessionMgr : public platform::Observable<std::string>,
                   public platform::Observer<std::string>,
                   public ResetListener {
public:
    static constexpr const char* CNAME = "SessionMgr";
    static constexpr int DEBUG_LEVEL = 0;
    static constexpr int32_t VERSION = 19981027;
    static constexpr int PARAMETER = 0, DEFAULT = 1;
    static constexpr int PLAYER = 0, AI_PLAYER = 1, OBSERVER = 2;
    static constexpr int NOT_A_PARAMETER = -1, INT_PARAMETER = 0, STRING_PARAMETER = 1, BOOLEAN_PARAMETER = 2,
                         FLOAT_PARAMETER = 3;
    static constexpr bool FILTER_PARAM_SETTING = false;
    static constexpr const char* VERSION_STRING = "1.0";
    static constexpr const char* GAME_START = "GAME_START";
    static constexpr const char* GAME_END = "GAME_END";

    // The display locale and the number symbols that go with it (the project's own table,
    // never the system's locale).
    enum class Locale { NONE, ENGLISH_US, FRENCH, GERMAN };
    struct LocaleSymbols {
        std::string decimalSeparator;
        std::string groupingSeparator;
        std::string minusSign;
    };

    SessionMgr();
    ~SessionMgr() override;

    void init();
    void createLegalTable();
    void putDefaults();
    void determineLocale();
    static Locale getLocale();
    static const LocaleSymbols& getLocaleSymbols(Locale locale);

    // Prints every parameter to standard output ("KEY: k   OBJ: v") and returns "SessionMgr".
    std::string toString() const;

    bool isSinglePlayer() const { return mSinglePlayer.load(); }

    // Typed reading. Neutral results for a missing key or a value of another type: none,
    // 0, 0.0 or false (the float and boolean reads of a missing key log a line).
    platform::Value getParameterObject(const std::string& key) const;
    std::shared_ptr<platform::Vector> getParameterVector(const std::string& key) const;
    std::shared_ptr<platform::Hashtable> getParameterHashtable(const std::string& key) const;
    int32_t getParameterInt(const std::string& key);
    float getParameterFloat(const std::string& key) const;
    std::optional<std::string> getParameterString(const std::string& key) const;
    bool getParameterBoolean(const std::string& key) const;
    bool hasParameter(const std::string& key) const;
    // Copies of a list or tag table taken under the table's lock, for readers on other threads.
    std::vector<platform::Value> copyParameterList(const std::string& key) const;

    // Storing: the text is converted to the type of the value held; false when it does not
    // fit (nothing changes then). The typed forms go through text.
    bool putParameter(const std::string& key, const std::string& value);
    bool putParameter(const std::string& key, const char* value) { return putParameter(key, std::string(value)); }
    bool putParameter(const std::string& key, int32_t value);
    bool putParameter(const std::string& key, bool value);
    bool putParameter(const std::string& key, float value);
    // Stores any value (normally a text) by the same rules.
    bool putParameterObject(const std::string& key, const platform::Value& value);

    // --- configuration files and command line ---------------------------------------------
    // A configuration line is a key and a value separated by blanks or tabs; a value in
    // double quotes may hold blanks and takes backslash escapes; a line whose key or value
    // begins with "//" is a comment; the key "config" reads a further file named relative to
    // the program folder. Lines end at LF, CR or CRLF.

    // Nesting of files read through "config" lines, and files opened in all, from one source.
    static constexpr int MAX_INCLUDE_DEPTH = 8;
    static constexpr int MAX_INCLUDED_FILES = 64;
    // Longer lines are skipped; a larger file is refused (a larger stream is read up to it).
    static constexpr size_t MAX_CONFIG_LINE = 8192;
    static constexpr size_t MAX_CONFIG_BYTES = size_t{1} << 20;

    // The start-up configuration, run once by the application object on the main thread
    // after the registry has stored the defaults: the value after the first "-path" argument
    // becomes `path`; then that folder's prefs.cfg and system.cfg are read; then every pair
    // of the command line applies; last, determineLocale(). The arguments exclude the
    // program name. Returns the program folder (the `path` that the files were read from).
    std::string readStartupConfiguration(const std::vector<std::string>& arguments);

    // Reads a configuration file; false when it cannot be opened or is refused.
    bool parse(const std::string& fileName);
    // Reads a configuration source; the name only labels its messages. False when the read
    // ended early (a read failure, too many bytes).
    bool parse(std::istream& reader, const std::string& name);
    // Applies the command line: pairs of "-key" and a value that does not begin with a dash;
    // "-config file" reads the file named relative to the working folder.
    void parse(const std::vector<std::string>& arguments);
    // Writes "Usage: tarvel" to standard output.
    static void usage();
    // The value held under the key, or none.
    platform::Value checkForValidParameter(const std::string& key) const;
    // The program folder (the parameter `path`).
    std::string getPath() const;
    bool isSoundEnabled() const;

    std::array<int32_t, 6> getSkinPreferences() const;
    int32_t getAllowedInCurrentScenario() const { return mAllowedInCurrentScenario.load(); }

    // Session state.
    bool isCreator() const;
    void setIsCreator(bool flag);
    void setCreatorName(const std::optional<std::string>& name);
    void checkCreatorName();
    std::optional<std::string> getCreatorName() const;
    int32_t getCreatorIndex() const;
    bool isCreatorIndex(int32_t index) const;
    bool isRoomInCurrentScenario() const;
    bool isGameValid() const { return mIsGameValid.load(); }
    void setGameValid(bool flag) { mIsGameValid.store(flag); }
    bool isGameStarted() const;
    void setGameStarted(bool flag);
    // The players of the session by universal name (values net::ClientDescriptor), and those
    // admitted but not yet joined. The client table changes only on the clock thread (the
    // network manager applies arrivals and departures there) and under the client-table
    // lock, so the clock thread reads it as it is and every other thread reads it under the
    // lock. The pending table is changed and read under the lock on any thread.
    const std::shared_ptr<util::HashVector>& getClientTable() const { return mClientTable; }
    const std::shared_ptr<util::HashVector>& getPendingClientTable() const { return mPendingClientTable; }
    std::recursive_mutex& getClientTableLock() const { return mClientTableMutex; }
    // A new lobby record filled from the session: name, scenario, length, difficulty,
    // computer players' setting, turn timer and human players from their parameters, the
    // seats the scenario allows, the connected and pending players counted together, the
    // host's address ("local_ip_address"); no player names, creator index and ping 0.
    std::shared_ptr<GameDescriptor> getGameDescriptor();
    void setLocalIPAddress(const std::string& address);
    void setRemoteIPAddress(const std::string& address);
    std::string getMyUniversalName();
    std::string getMyName() const;

    // Announces a change: the manager's own reaction first, then every observer.
    void notifyAllObservers(const std::string& arg);
    void update(platform::Observable<std::string>& source, const std::string& arg) override;

    void reset() override;

    // --- saved games -----------------------------------------------------------------------
    // The session block of a saved game: nine parameters in this order, the ints as 4
    // bytes, the boolean rest_are_ai as 1 byte (33 bytes in all). It carries no version.
    static constexpr int32_t SAVED_PARAMETER_COUNT = 9;
    using SavedSession = std::array<platform::Value, SAVED_PARAMETER_COUNT>;
    static const std::array<const char*, SAVED_PARAMETER_COUNT>& savedParameterKeys();

    // Writes the block from the typed getters; false when the write failed (logged
    // "saveGameState() ..."; what was written stays written).
    bool saveGameState(io::VRKDataOutputStream& out);
    // Reads the block and stores its nine values, all of them or, when the block cannot be
    // read whole or holds a value out of range, none (logged "loadGameState() ..."); false
    // then.
    bool loadGameState(io::VRKDataInputStream& in);
    // The block's values, read without storing them; a failure (a value out of range among
    // them: players 1..6, humans 0..6, rounds not negative, difficulty 0..2, computer
    // players 0..3, game length 0..2, scenario 0..6) passes to the caller.
    static SavedSession readSavedSession(io::VRKDataInputStream& in);
    // Stores the values straight into the parameter table, replacing what was there: no
    // observer is told, and nothing follows the loaded scenario.
    void storeSavedSession(const SavedSession& values);

    // Whether a parameter's value must never be logged or shown in the clear.
    static bool isSecretKey(const std::string& key);

private:
    bool parseFile(const std::string& fileName, util::IncludeBudget& budget);
    bool parseReader(std::istream& reader, const std::string& name, util::IncludeBudget& budget);
    void parseLine(const std::string& line, const std::string& where, util::IncludeBudget& budget);
    // The file that a "config" line's value names in the program folder; a name that leads
    // out of the folder, by ".." or through a link, is refused with IllegalArgumentException.
    std::string includedFile(const std::string& value) const;
    // Stores a value read from a configuration source; logs a refusal.
    void putConfigured(const std::string& key, const std::string& value, const std::string& where);
    // Configuration runs before the debug log exists: warnings go to the error output too.
    static void configWarning(const std::string& message);

    bool storeConverted(const std::string& key, const platform::Value& value);
    void putDirect(const std::string& key, platform::Value value);

    mutable std::recursive_mutex mParametersMutex;
    platform::Hashtable mParameters;
    std::shared_ptr<platform::Hashtable> mLegalParameters;

    std::shared_ptr<util::HashVector> mClientTable;
    std::shared_ptr<util::HashVector> mPendingClientTable;
    mutable std::recursive_mutex mClientTableMutex;
    std::atomic<bool> mIsCreator{false};
    std::atomic<bool> mSinglePlayer{true};
    mutable std::mutex mNamesMutex;
    std::optional<std::string> mCreatorUniversalName;
    std::optional<std::string> mUniversalName;
    mutable std::recursive_mutex mGameStartedMutex;
    bool mGameStarted = false;
    std::array<std::atomic<int32_t>, 6> mSkinPreferences{};
    std::string mPath;
    std::atomic<int32_t> mAllowedInCurrentScenario{0};
    std::atomic<bool> mIsGameValid{false};

    static std::atomic<Locale> mLocale;
};

}  // namespace vrk::ge
