/*
 * Keeps the settings of the running program and the state of the session: who is connected, who is
 * the creator, and whether a game is on. init has to come first, because it empties the table and
 * fills in defaults whose types decide how later text is converted; readStartupConfiguration then
 * lays the configuration files and the command line over them. A changed setting passes through
 * putParameterObject and storeConverted and is then announced, first to update for the cached
 * fields and then to the observers. putDirect skips both conversion and announcement. Parameters,
 * client tables, names and the started flag have a mutex each.
 */
#include "vrk/ge/SessionMgr.h"

#include <filesystem>
#include <iostream>
#include <istream>
#include <sstream>
#include <vector>

#include "platform/Numeric.h"
#include "platform/Streams.h"
#include "platform/Strings.h"
#include "vrk/ge/GameDescriptor.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/event/VRKEvent.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/util/IncludeBudget.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge {

using platform::Value;

// One locale for the whole process, NONE until determineLocale has run. It is atomic because
// getLocale reads it without a lock.
std::atomic<SessionMgr::Locale> SessionMgr::mLocale{SessionMgr::Locale::NONE};

namespace {

// Players that each scenario admits; scenarios outside the table leave the number as it was.
constexpr int32_t kPlayersAllowed[] = {1, 5, 5, 4, 6, 2, 6};

// Parameter changes that the announcements re-enter while an int read stores its text back;
// a read of the same key from inside that announcement must not store and announce again.
thread_local std::vector<std::string> tIntReadBacks;

// Used wherever a parameter's value is printed or logged in this code. The replacement has a fixed
// length, so it does not show how long the value was.
std::string masked(const std::string& key, const std::string& text) {
    return SessionMgr::isSecretKey(key) ? std::string("********") : text;
}

// The text of a decimal integer as settings take it: an optional minus sign and digits,
// within 32 bits. A plus sign is no part of it.
std::optional<int32_t> parseDecimal(const std::string& text) {
    if (!text.empty() && text[0] == '+') return std::nullopt;
    return platform::num::parseInt(text);
}

}  // namespace

SessionMgr::SessionMgr() { std::cout << "creating SessionMgr\n"; }

SessionMgr::~SessionMgr() = default;

// Matches anywhere in the key and in any ASCII case, so "DBPassword" and "secret_key" both count.
// A new setting with confidential content needs one of the two words in its name to be masked.
bool SessionMgr::isSecretKey(const std::string& key) {
    std::string k = platform::str::toLowerAscii(key);
    return k.find("password") != std::string::npos || k.find("secret") != std::string::npos;
}

void SessionMgr::init() {
    std::cout << "SessionMgr.init() in\n";
    try {
        {
            std::lock_guard<std::recursive_mutex> lock(mParametersMutex);
            mParameters.clear();
        }
        // New tables are made instead of clearing the old ones, so anyone still holding the
        // earlier tables keeps them unchanged.
        mClientTable = std::make_shared<util::HashVector>();
        mPendingClientTable = std::make_shared<util::HashVector>();
        putDefaults();
        // Set by hand because putDirect announces nothing, so update does not pick up the
        // single_player default.
        mSinglePlayer = true;
        mIsCreator = false;
        std::error_code ec;
        // The error_code form reports a failure by returning an empty path instead of throwing, so
        // init goes on.
        mPath = std::filesystem::current_path(ec).string();
        putDirect("path", Value(mPath));
    } catch (const std::exception& e) {
        std::cout << "Exception in SessionMgr\n";
        util::Debug::out(CNAME, "Exception in SessionMgr", 0);
        std::cerr << platform::describe(e) << "\n";
    }
    std::cout << "SessionMgr.init() out\n";
}

// Stores a value exactly as given, replacing whatever is there along with its type. Used for
// defaults and for restored saves, where the value already has its proper type and nobody is to be
// told.
void SessionMgr::putDirect(const std::string& key, Value value) {
    std::lock_guard<std::recursive_mutex> lock(mParametersMutex);
    mParameters.put(Value(key), std::move(value));
}

// The type given to a setting here is the one it keeps: storeConverted turns later text into the
// type it finds. As rounds starts as an int, "12" is stored as the number 12 and "ten" is refused.
// A key without a default takes the type of the first value put in.
void SessionMgr::putDefaults() {
    auto text = [&](const char* k, const char* v) { putDirect(k, Value(v)); };
    auto integer = [&](const char* k, int32_t v) { putDirect(k, Value::integer(v)); };
    auto boolean = [&](const char* k, bool v) { putDirect(k, Value::boolean(v)); };

    text("game_rules", "vrk.ge.QLZRules");
    text("game_phases", "vrk.ge.QLZPhases");
    text("game_states", "vrk.ge.QLZState");
    text("game_serial", "vrk.ge.io.QLZSerial");
    // The empty list has to be there first: putParameter appends to a Vector, whereas without one
    // the name would be stored as plain text.
    putDirect("resource_file", Value(std::make_shared<platform::Vector>()));
    putParameter("resource_file", "tarvel.res");
    boolean("resource_builder", false);
    text("intro_movie", "logo.avi");
    text("splash_file", "/art/image/splash.r16");
    boolean("toolkit_graphics", false);
    boolean("full_screen", true);
    boolean("show_update_regions", false);
    integer("tile_opacity", 75);
    integer("splash_frame_rate", 5);
    integer("shell_frame_rate", 20);
    integer("game_frame_rate", 20);
    integer("performance_level", 2);
    integer("video_level", 5);
    boolean("color_blind_tiles", false);
    boolean("tool_tips", true);
    boolean("sound_enabled", true);
    boolean("music_enabled", true);
    integer("master_volume", 10);
    boolean("rest_are_ai", true);
    integer("rounds", 10);
    integer("difficulty", 1);
    integer("scenario", 1);
    integer("max_players", 6);
    integer("number_of_players", 6);
    integer("number_of_humans", 6);
    integer("ai_setting", 1);
    integer("game_length", 1);
    boolean("single_player", true);
    integer("timer_seconds", 120);
    text("corp_name_pref", "");
    text("corp_ticker_pref", "");
    // The order of the preference list below (mSkinPreferences): the options screen shows
    // these, and a new game takes their first.
    const int32_t skins[6] = {0, 1, 2, 3, 4, 5};
    // putDirect does not touch mSkinPreferences, so these entries and the loop at the end of this
    // method must set the same order.
    for (int i = 0; i < 6; ++i) integer(("skin_pref" + std::to_string(i)).c_str(), skins[i]);
    text("name", "ZorvanePlayer");
    integer("client", -1);
    integer("client_type", 0);
    integer("server", -1);
    integer("restore", -1);
    integer("connect_time", 90);
    // The game client's heartbeat: silent seconds before it is due, and seconds after that
    // before a joiner gives its host up.
    integer("heartbeat_secs", 15);
    integer("heartbeat_timeout_secs", 30);
    // The game client's pause between the tries of a send that fails.
    integer("send_retry_millis", 200);
    integer("restore_secs", 30);
    text("local_ip_address", "");
    integer("local_port", 2346);
    text("remote_ip_address", "");
    integer("remote_port", 2346);
    integer("lan_find_port", 2347);
    integer("lan_info_port", 2348);
    text("lan_broadcast_address", "255.255.255.255");
    boolean("debug_to_file", true);
    text("debug_out_file", "log/zorvane.log");
    boolean("debug_window", false);
    // Same pattern with a table: once a Hashtable is in place, each putParameter adds a tag to it
    // instead of replacing the one before.
    putDirect("debug_tag", Value(std::make_shared<platform::Hashtable>()));
    for (const char* tag : {"code:EventMgr", "rules:", "net:", "ai:"}) putParameter("debug_tag", tag);
    integer("debug_level", 0);
    boolean("debug_use_tags", false);
    boolean("debug_dump_tags", false);
    integer("debug_x", 410);
    integer("debug_y", 625);
    integer("debug_w", 500);
    integer("debug_h", 200);
    text("order_out_file", "order_out.txt");
    boolean("write_sys_events", false);
    boolean("write_game_events", false);
    boolean("write_chat_events", false);
    text("vrkevent_output_file", "vrkevent_out.txt");
    boolean("read_vrkevents", false);
    text("vrkevent_input_file", "vrkevent_in.txt");
    boolean("read_awt_events", false);
    text("awt_input_file", "awt_event_in.txt");
    integer("version", VERSION);
    boolean("see_all", false);
    boolean("autosave", false);
    for (int i = 0; i < 6; ++i) mSkinPreferences[i] = i;
}

// The keys are what counts here. The table is created once, and calling this again only writes the
// same keys over themselves.
void SessionMgr::createLegalTable() {
    if (!mLegalParameters) mLegalParameters = std::make_shared<platform::Hashtable>();
    for (const char* k : {"name", "corp_name_pref", "corp_ticker_pref", "master_volume", "sound_enabled", "skin_pref0",
                          "skin_pref1", "skin_pref2", "skin_pref3", "skin_pref4", "skin_pref5", "color_blind_tiles",
                          "single_player", "client", "server", "remote_ip_address", "path"})
        mLegalParameters->put(Value(k), Value(""));
}

// Tells the language from marker files in the program folder, so the path setting must be final by
// now. French is looked for first and wins if both files are there. A lookup that fails counts as
// not found and leads to English.
void SessionMgr::determineLocale() {
    namespace fs = std::filesystem;
    std::string path = getParameterString("path").value_or("");
    std::error_code ec;
    if (fs::exists(fs::path(path) / "readme_f.txt", ec)) {
        mLocale = Locale::FRENCH;
        std::cout << "FRENCH\n";
    } else if (fs::exists(fs::path(path) / "readme_d.txt", ec)) {
        mLocale = Locale::GERMAN;
        std::cout << "GERMAN\n";
    } else {
        mLocale = Locale::ENGLISH_US;
        std::cout << "ENGLISH\n";
    }
}

SessionMgr::Locale SessionMgr::getLocale() { return mLocale.load(); }

// The symbols are static and outlive any caller's reference. NONE and locales without a case of
// their own get the English set.
const SessionMgr::LocaleSymbols& SessionMgr::getLocaleSymbols(Locale locale) {
    static const LocaleSymbols kEnglish{".", ",", "-"};
    static const LocaleSymbols kFrench{",", "\xC2\xA0", "-"};  // grouping by a no-break space
    static const LocaleSymbols kGerman{",", ".", "-"};
    switch (locale) {
        case Locale::FRENCH: return kFrench;
        case Locale::GERMAN: return kGerman;
        default: return kEnglish;
    }
}

// Prints the whole table to the console as a side effect, with secret values masked; the returned
// text is just the class name.
std::string SessionMgr::toString() const {
    std::lock_guard<std::recursive_mutex> lock(mParametersMutex);
    for (const auto& [k, v] : mParameters.entries())
        std::cout << "KEY: " << k.asString() << "   OBJ: " << masked(k.asString(), v.toString()) << "\n";
    return "SessionMgr";
}

// Gives a null Value for an unknown key. A list or table inside the Value is the stored one, not a
// copy, and the lock is gone by the time the caller uses it.
Value SessionMgr::getParameterObject(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> lock(mParametersMutex);
    return mParameters.get(Value(key));
}

std::shared_ptr<platform::Vector> SessionMgr::getParameterVector(const std::string& key) const {
    return getParameterObject(key).tryAs<platform::Vector>();
}

std::shared_ptr<platform::Hashtable> SessionMgr::getParameterHashtable(const std::string& key) const {
    return getParameterObject(key).tryAs<platform::Hashtable>();
}

// Copies the items while the lock is held, so the caller can walk them while other threads add
// more. A table yields its keys, which for debug_tag are the tags. A missing key or any other type
// gives an empty list.
std::vector<Value> SessionMgr::copyParameterList(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> lock(mParametersMutex);
    Value v = mParameters.get(Value(key));
    if (auto list = v.tryAs<platform::Vector>()) return list->items();
    if (auto table = v.tryAs<platform::Hashtable>()) return table->keys();
    return {};
}

// Gives 0 for a missing key, for text that is not a number and for other types, so a caller cannot
// tell these from a stored 0. It is not const because text that holds a number is written back.
// The write goes through putParameter, which leaves the entry as text, so a later read does it
// again.
int32_t SessionMgr::getParameterInt(const std::string& key) {
    Value v = getParameterObject(key);
    if (v.is(Value::Kind::Int)) return v.asInt();
    if (!v.is(Value::Kind::String)) return 0;
    auto n = parseDecimal(v.asString());
    if (!n) return 0;
    // A number held as text is stored back, which logs and announces it; a read of the same
    // key by an observer of that announcement returns the number without storing again.
    if (std::find(tIntReadBacks.begin(), tIntReadBacks.end(), key) == tIntReadBacks.end()) {
        // Works as a stack for each thread: reads of other keys made by observers push and pop in
        // between, so the last entry is again this call's key when it is popped. The catch keeps
        // that true when an observer throws; a key left behind would stop later write-backs of it
        // on this thread.
        tIntReadBacks.push_back(key);
        try {
            putParameter(key, *n);
        } catch (...) {
            tIntReadBacks.pop_back();
            throw;
        }
        tIntReadBacks.pop_back();
    }
    return *n;
}

// Only a missing key is logged. A value of another type, even an int, gives 0 without a word.
float SessionMgr::getParameterFloat(const std::string& key) const {
    Value v = getParameterObject(key);
    if (v.isNull()) {
        util::Debug::out(CNAME, "getParameterFloat(): no parameter " + key, 0);
        return 0.0f;
    }
    return v.is(Value::Kind::Float) ? v.asFloat() : 0.0f;
}

// Only entries stored as text count. An int setting such as rounds gives nullopt and not "10".
std::optional<std::string> SessionMgr::getParameterString(const std::string& key) const {
    Value v = getParameterObject(key);
    if (v.is(Value::Kind::String)) return v.asString();
    return std::nullopt;
}

// Text is not converted: a key without a default that a configuration line set to "true" is held
// as text and reads as false here.
bool SessionMgr::getParameterBoolean(const std::string& key) const {
    Value v = getParameterObject(key);
    if (v.isNull()) {
        util::Debug::out(CNAME, "getParameterBoolean(): no parameter " + key, 0);
        return false;
    }
    return v.is(Value::Kind::Boolean) ? v.asBoolean() : false;
}

bool SessionMgr::hasParameter(const std::string& key) const {
    std::lock_guard<std::recursive_mutex> lock(mParametersMutex);
    return mParameters.containsKey(Value(key));
}

bool SessionMgr::putParameter(const std::string& key, const std::string& value) {
    return putParameterObject(key, Value(value));
}

// Numbers and flags are turned into text so that one path does the converting; storeConverted
// turns them back into the type of the stored entry.
bool SessionMgr::putParameter(const std::string& key, int32_t value) { return putParameter(key, std::to_string(value)); }

bool SessionMgr::putParameter(const std::string& key, bool value) {
    // The std::string is spelled out because a bare const char* converts to bool more readily than
    // to std::string, which could bring the call back to this overload.
    return putParameter(key, std::string(value ? "true" : "false"));
}

bool SessionMgr::putParameter(const std::string& key, float value) {
    return putParameter(key, platform::num::toString(value));
}

// Front door for changes: refuses null and keeps the skin preferences in step. It returns false
// when the value was refused, and the stored entry is then unchanged.
bool SessionMgr::putParameterObject(const std::string& key, const Value& value) {
    if (value.isNull()) return false;
    if (platform::str::startsWith(key, "skin_pref")) {
        // The prefix has nine characters, so the digit at index 9 is the slot: "skin_pref3" with
        // "5" sets mSkinPreferences[3] to 5. Only text is taken, and a slot outside 0 to 5 is
        // refused before it can index the array.
        if (key.size() <= 9 || key[9] < '0' || key[9] > '5' || !value.is(Value::Kind::String)) return false;
        auto n = parseDecimal(value.asString());
        if (!n) return false;
        mSkinPreferences[key[9] - '0'] = *n;
    }
    return storeConverted(key, value);
}

// The type of the existing entry decides what happens to the new value: lists and tables grow,
// ints, booleans and floats are parsed from its text, and anything else is replaced. Text that
// does not parse returns false, with the old entry kept and nothing announced.
bool SessionMgr::storeConverted(const std::string& key, const Value& value) {
    bool announce = true;
    {
        std::lock_guard<std::recursive_mutex> lock(mParametersMutex);
        Value existing = mParameters.get(Value(key));
        const std::string text = value.is(Value::Kind::String) ? value.asString() : value.toString();
        if (existing.isNull()) {
            mParameters.put(Value(key), value);
            // The first value under a key fixes its type and is not announced; only later changes
            // are.
            announce = false;
        } else if (auto tags = existing.tryAs<platform::Hashtable>()) {
            // The tag is both key and value, so adding it twice leaves one entry. The list below
            // keeps duplicates and, unlike this table, grows without an announcement.
            tags->put(value, value);
        } else if (auto list = existing.tryAs<platform::Vector>()) {
            list->add(value);
            announce = false;
        } else if (existing.is(Value::Kind::Int)) {
            auto n = parseDecimal(text);
            if (!n) return false;
            mParameters.put(Value(key), Value::integer(*n));
        } else if (existing.is(Value::Kind::Boolean)) {
            // Only these two spellings are accepted; "TRUE", "1" and "yes" are refused.
            if (text != "true" && text != "false") return false;
            mParameters.put(Value(key), Value::boolean(text == "true"));
        } else if (existing.is(Value::Kind::Float)) {
            auto f = platform::num::parseFloat(text);
            if (!f) return false;
            mParameters.put(Value(key), Value::floatValue(*f));
        } else {
            VRK_DEBUG(CNAME, 0, key + "=" + masked(key, text));
            mParameters.put(Value(key), value);
        }
    }
    // Done after the lock's scope has closed, so this call does not hold the parameter mutex while
    // observers run. An observer that waits for another thread reading a parameter would otherwise
    // block for good.
    if (announce) notifyAllObservers(key);
    return true;
}

// Each slot is read atomically on its own, so a change made meanwhile may show in some slots and
// not in others.
std::array<int32_t, 6> SessionMgr::getSkinPreferences() const {
    std::array<int32_t, 6> out{};
    for (int i = 0; i < 6; ++i) out[i] = mSkinPreferences[i].load();
    return out;
}

void SessionMgr::notifyAllObservers(const std::string& arg) {
    // The cached fields are refreshed first, so an observer that asks about the scenario or single
    // player mode already gets the new answer.
    update(*this, arg);
    setChanged();
    notifyObservers(arg);
    clearChanged();
}

// Keeps mSinglePlayer and mAllowedInCurrentScenario in step with their settings; announcements
// from other sources are ignored. Scenario 3, for instance, allows 4 players, and a number outside
// the table leaves the last limit standing. Exceptions end here so that the remaining observers
// still get their turn.
void SessionMgr::update(platform::Observable<std::string>& source, const std::string& arg) {
    if (&source != static_cast<platform::Observable<std::string>*>(this)) return;
    try {
        if (arg == "single_player") {
            mSinglePlayer = getParameterBoolean("single_player");
        } else if (arg == "scenario") {
            int32_t scenario = getParameterInt("scenario");
            if (scenario >= 0 && scenario < static_cast<int32_t>(std::size(kPlayersAllowed)))
                mAllowedInCurrentScenario = kPlayersAllowed[scenario];
        }
    } catch (...) {
    }
}

// --- configuration files and command line ----------------------------------------------

namespace {

// Reads lines ending at LF, CR or CRLF, within the line and byte limits.
class ConfigLineReader {
public:
    // After LINE or LINE_TOO_LONG the next call goes on with the following line. The other three
    // end the reading, and only END means that the whole input was seen.
    enum class Result { LINE, LINE_TOO_LONG, END, TOO_LARGE, FAILED };

    explicit ConfigLineReader(std::istream& in) : mIn(in) {}

    // Text "a\r\nb" gives "a", then "b", then END: a last line without a line end still counts,
    // which is what any keeps track of.
    Result next(std::string& line) {
        line.clear();
        bool tooLong = false;
        bool any = false;
        char c;
        while (true) {
            if (!mIn.get(c)) {
                if (mIn.bad()) return Result::FAILED;
                if (!any) return Result::END;
                break;
            }
            // The count runs over the whole input, not one line, and is tested before the
            // character is used. An input of exactly MAX_CONFIG_BYTES still passes.
            if (++mBytes > SessionMgr::MAX_CONFIG_BYTES) return Result::TOO_LARGE;
            any = true;
            if (c == '\n') break;
            if (c == '\r') {
                // Looks ahead so that CRLF ends one line instead of producing an empty one after
                // it, which would throw off the line numbers in the warnings.
                if (mIn.peek() == '\n') {
                    mIn.get(c);
                    ++mBytes;
                }
                break;
            }
            // The surplus is read and dropped, not left in the stream; otherwise the tail of a
            // long line would be taken for the next line.
            if (line.size() < SessionMgr::MAX_CONFIG_LINE) line += c;
            else tooLong = true;
        }
        return tooLong ? Result::LINE_TOO_LONG : Result::LINE;
    }

private:
    std::istream& mIn;
    size_t mBytes = 0;
};

}  // namespace

void SessionMgr::configWarning(const std::string& message) {
    std::cerr << CNAME << ": " << message << "\n";
    util::Debug::out(CNAME, message, 0);
}

// Later sources win, since each overwrites the single values set before it: prefs.cfg, then
// system.cfg, then the arguments. -path is picked out beforehand because it decides where the two
// files are looked for. The locale comes last, as a file or argument may have changed the path.
// The returned folder is the one the files were read from.
std::string SessionMgr::readStartupConfiguration(const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-path") {
            if (i + 1 < arguments.size()) putParameter("path", arguments[i + 1]);
            break;
        }
    }
    const std::string folder = getPath();
    parse((std::filesystem::path(folder) / "prefs.cfg").string());
    parse((std::filesystem::path(folder) / "system.cfg").string());
    if (!arguments.empty()) parse(arguments);
    determineLocale();
    return folder;
}

bool SessionMgr::parse(const std::string& fileName) {
    // Each top-level file starts with a fresh budget, which all files included from it share. This
    // is what stops a file that includes itself.
    util::IncludeBudget budget(MAX_INCLUDE_DEPTH, MAX_INCLUDED_FILES);
    return parseFile(fileName, budget);
}

bool SessionMgr::parse(std::istream& reader, const std::string& name) {
    util::IncludeBudget budget(MAX_INCLUDE_DEPTH, MAX_INCLUDED_FILES);
    return parseReader(reader, name, budget);
}

bool SessionMgr::parseFile(const std::string& fileName, util::IncludeBudget& budget) {
    namespace fs = std::filesystem;
    if (const std::optional<std::string> why = budget.refusal()) {
        configWarning("parse(): " + fileName + " not read: " + *why);
        return false;
    }
    // A missing file is skipped without a word, as a missing prefs.cfg is normal. Anything
    // else that is not a regular file is refused with a line before it is opened: a device or
    // a pipe could block or never end.
    std::error_code ec;
    if (!fs::exists(fileName, ec)) return false;
    std::vector<uint8_t> bytes;
    try {
        // The whole file is read, up to the limit, before the first line is parsed, so it does not
        // stay open while the files it includes are read.
        bytes = platform::readFile(fileName, MAX_CONFIG_BYTES);
    } catch (const std::exception& e) {
        configWarning("parse(): refused " + std::string(e.what()));
        return false;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    // Counted only after a successful read, so missing and refused files do not use up the number
    // allowed.
    budget.countFile();
    return parseReader(in, fileName, budget);
}

// Goes through the input line by line and carries on past a bad one. The result is true only when
// the end was reached, which says nothing about whether every line was accepted.
bool SessionMgr::parseReader(std::istream& reader, const std::string& name, util::IncludeBudget& budget) {
    std::cout << "SessionMgr.parse(String) int\n";
    ConfigLineReader lines(reader);
    std::string line;
    int lineNumber = 0;
    bool complete = false;
    while (true) {
        ConfigLineReader::Result result = lines.next(line);
        ++lineNumber;
        const std::string where = name + " line " + std::to_string(lineNumber);
        if (result == ConfigLineReader::Result::END) {
            complete = true;
            break;
        }
        if (result == ConfigLineReader::Result::FAILED) {
            configWarning("parse(): " + where + ": read failed; the rest of " + name + " is skipped");
            break;
        }
        if (result == ConfigLineReader::Result::TOO_LARGE) {
            configWarning("parse(): " + name + " is larger than " + std::to_string(MAX_CONFIG_BYTES) +
                          " bytes; the rest is skipped");
            break;
        }
        std::cout << "----------------\n";
        if (result == ConfigLineReader::Result::LINE_TOO_LONG) {
            configWarning("parse(): " + where + " skipped: longer than " + std::to_string(MAX_CONFIG_LINE) +
                          " characters");
            continue;
        }
        // Caught line by line, so an include that includedFile turns down costs only its own line.
        try {
            parseLine(line, where, budget);
        } catch (const std::exception& e) {
            configWarning("parse(): " + where + " skipped: " + platform::describe(e));
        }
    }
    std::cout << "SessionMgr.parse(String) out\n";
    return complete;
}

// A line is a key and a value, and whatever follows is ignored, so "rounds 12 // short game" sets
// rounds to 12. A blank line, a key alone, and "rounds // 12" change nothing.
void SessionMgr::parseLine(const std::string& line, const std::string& where, util::IncludeBudget& budget) {
    util::VRKStringTokenizer tokens(line);
    if (!tokens.hasMoreTokens()) return;
    const std::string key = tokens.nextToken();
    std::cout << key << "\n";
    if (platform::str::startsWith(key, "//") || !tokens.hasMoreTokens()) return;
    const std::string value = tokens.nextToken();
    std::cout << masked(key, value) << "\n";
    // A value in quotes is a value whatever it begins with: the options screen quotes a
    // name or ticker that begins with "//" so that it reads back.
    if (!tokens.wasQuoted() && platform::str::startsWith(value, "//")) return;
    if (key == "config") {
        const std::string file = includedFile(value);
        // Held in a local for the whole parseFile call, so that the included file is read at the
        // deeper level.
        const util::IncludeBudget::Level level = budget.deeper();
        parseFile(file, budget);
        return;
    }
    std::cout << "putParameter( param, arg )\n";
    putConfigured(key, value, where);
}

std::string SessionMgr::includedFile(const std::string& value) const {
    // Named relative to the program folder, even when it begins with a slash, and kept
    // inside it: a name that climbs out of it ("../x") is refused, and so is one that leads
    // out through a link inside the folder, to a file or to a folder.
    const std::filesystem::path inside = std::filesystem::path(value).relative_path().lexically_normal();
    // The normalised name has its inner steps folded: "cfg/../../x" becomes "../x". Looking at the
    // first component is therefore enough to catch a climb by name, and leadsBelow covers where
    // the file really leads.
    const std::filesystem::path file = std::filesystem::path(getPath()) / inside;
    bool below = false;
    try {
        below = !inside.empty() && *inside.begin() != ".." && platform::leadsBelow(getPath(), file);
    } catch (const platform::IOException& e) {
        // If the place cannot be determined the file is refused, through the same exception type
        // as one outside the folder.
        throw platform::IllegalArgumentException("where the file " + value + " leads cannot be told: " + e.what());
    }
    if (!below) throw platform::IllegalArgumentException("the file " + value + " is outside the program folder");
    return file.string();
}

// The warning names the place and the key, and masks the value if the key is a secret one.
void SessionMgr::putConfigured(const std::string& key, const std::string& value, const std::string& where) {
    if (!putParameter(key, value))
        configWarning(where + ": value \"" + masked(key, value) + "\" refused for " + key);
}

// Reads pairs of "-key value". In "-tool_tips -rounds 12" the first option has no value and is
// passed over, and rounds becomes 12. Since a leading minus marks a key, a negative number cannot
// be given as a value: in "-client -1" the "-1" is taken for the next key.
void SessionMgr::parse(const std::vector<std::string>& arguments) {
    const size_t n = arguments.size();
    size_t i = 0;
    while (i < n) {
        if (!platform::str::startsWith(arguments[i], "-")) {
            ++i;
            continue;
        }
        if (i + 1 == n) break;
        if (platform::str::startsWith(arguments[i + 1], "-")) {
            ++i;
            continue;
        }
        const std::string key = arguments[i].substr(1);
        const std::string& value = arguments[i + 1];
        try {
            // A file named on the command line goes straight to parse, with a budget of its own;
            // the rule about the program folder applies to includes inside files.
            if (key == "config") parse(value);
            else putConfigured(key, value, "command line argument -" + key);
        } catch (const std::exception& e) {
            configWarning("parse(): command line argument -" + key + " skipped: " + platform::describe(e));
        }
        i += 2;
    }
}

void SessionMgr::usage() { std::cout << "Usage: tarvel\n"; }

Value SessionMgr::checkForValidParameter(const std::string& key) const { return getParameterObject(key); }

std::string SessionMgr::getPath() const { return getParameterString("path").value_or(""); }

bool SessionMgr::isSoundEnabled() const { return getParameterBoolean("sound_enabled"); }

// --- session state ---------------------------------------------------------------------

bool SessionMgr::isCreator() const { return mSinglePlayer.load() || mIsCreator.load(); }

// In single player mode the flag is left alone, since isCreator answers true there anyway. The
// event number is reset whenever the flag is false, in either mode.
void SessionMgr::setIsCreator(bool flag) {
    if (!getParameterBoolean("single_player")) mIsCreator = flag;
    if (!flag) event::VRKEvent::setCreatorEventNumber(0);
}

void SessionMgr::setCreatorName(const std::optional<std::string>& name) {
    // Only the creator's name is recorded here: whether this machine is the creator is
    // decided locally, by the network layer when it hosts a game or joins one
    // (setIsCreator), never by comparing a name that arrived from another machine.
    std::lock_guard<std::mutex> lock(mNamesMutex);
    mCreatorUniversalName = name;
}

// Called for its side effect: it works out this machine's own name afresh and stores it in
// mUniversalName.
void SessionMgr::checkCreatorName() { getMyUniversalName(); }

std::optional<std::string> SessionMgr::getCreatorName() const {
    std::lock_guard<std::mutex> lock(mNamesMutex);
    return mCreatorUniversalName;
}

// The name is copied under its own mutex, which is released before the table's is taken, so the
// two are not held together. The result is -1 without a creator name or a client table.
int32_t SessionMgr::getCreatorIndex() const {
    auto name = getCreatorName();
    if (!name || !mClientTable) return -1;
    std::lock_guard<std::recursive_mutex> tables(mClientTableMutex);
    return mClientTable->indexOfKey(Value(*name));
}

bool SessionMgr::isCreatorIndex(int32_t index) const {
    // The client table is keyed by universal name, so the key at the position names the
    // client (the descriptor stored under it carries the same name).
    auto name = getCreatorName();
    if (!name || !mClientTable) return false;
    std::lock_guard<std::recursive_mutex> tables(mClientTableMutex);
    if (index < 0 || index >= mClientTable->size()) return false;
    Value key = mClientTable->getKeyAt(index);
    return key.is(Value::Kind::String) && key.asString() == *name;
}

// Clients still pending take up a place too: with 5 allowed, 3 connected and 2 pending there is no
// room left.
bool SessionMgr::isRoomInCurrentScenario() const {
    std::lock_guard<std::recursive_mutex> tables(mClientTableMutex);
    int32_t clients = mClientTable ? mClientTable->size() : 0;
    int32_t pending = mPendingClientTable ? mPendingClientTable->size() : 0;
    return mAllowedInCurrentScenario.load() > clients + pending;
}

bool SessionMgr::isGameStarted() const {
    std::lock_guard<std::recursive_mutex> lock(mGameStartedMutex);
    return mGameStarted;
}

// Announces only a real change. The mutex is held while the observers run; it is recursive, so an
// observer may call isGameStarted on the same thread, while other threads wait until all have been
// told. If an observer throws, the flag keeps its new value.
void SessionMgr::setGameStarted(bool flag) {
    std::lock_guard<std::recursive_mutex> lock(mGameStartedMutex);
    try {
        if (flag == mGameStarted) return;
        mGameStarted = flag;
        if (flag) {
            if (mClientTable) {
                std::lock_guard<std::recursive_mutex> tables(mClientTableMutex);
                // Sorted before the announcement, so that observers find the clients in their
                // final order. An index taken before this point, such as one from getCreatorIndex,
                // may now mean another client.
                mClientTable->sortOnKey();
            }
            notifyAllObservers(GAME_START);
        } else {
            notifyAllObservers(GAME_END);
        }
    } catch (const std::exception& e) {
        std::cerr << "SessionMgr.setGameStarted(): " << platform::describe(e) << "\n";
    }
}

// Describes this machine's game as it stands. The player limit comes from the scenario and not
// from the max_players setting, and the current number includes pending clients, in line with
// isRoomInCurrentScenario.
std::shared_ptr<GameDescriptor> SessionMgr::getGameDescriptor() {
    auto d = std::make_shared<GameDescriptor>();
    d->mName = getParameterString("name");
    d->mScenario = getParameterInt("scenario");
    d->mLength = getParameterInt("game_length");
    d->mDifficulty = getParameterInt("difficulty");
    d->mAISetting = getParameterInt("ai_setting");
    d->mTimerSeconds = getParameterInt("timer_seconds");
    d->mMaxPlayers = getAllowedInCurrentScenario();
    {
        std::lock_guard<std::recursive_mutex> tables(mClientTableMutex);
        d->mCurrentPlayers = (mClientTable ? mClientTable->size() : 0) + (mPendingClientTable ? mPendingClientTable->size() : 0);
    }
    d->mHumanPlayers = getParameterInt("number_of_humans");
    d->mHostIPAddress = getParameterString("local_ip_address");
    return d;
}

void SessionMgr::setLocalIPAddress(const std::string& address) { putParameter("local_ip_address", address); }

void SessionMgr::setRemoteIPAddress(const std::string& address) { putParameter("remote_ip_address", address); }

// Builds the name from address, colon and port at each call, so a change of either setting shows
// at once. The parameters are read before the names mutex is taken: that mutex is not recursive,
// and getParameterInt can set off observers that ask for a name.
std::string SessionMgr::getMyUniversalName() {
    try {
        std::string name = getParameterString("local_ip_address").value_or("") + ":" +
                           std::to_string(getParameterInt("local_port"));
        std::lock_guard<std::mutex> lock(mNamesMutex);
        mUniversalName = name;
        return name;
    } catch (const std::exception&) {
        return "";
    }
}

// The limit of 20 counts UTF-16 units and not bytes, so an accented letter such as "é" takes up
// one place although it has two bytes in UTF-8.
std::string SessionMgr::getMyName() const {
    std::string name = getParameterString("name").value_or("");
    std::u16string units = platform::str::toUtf16(name);
    if (units.size() > 20) units.resize(20);
    return platform::str::fromUtf16(units);
}

// ---- Saved games ----------------------------------------------------------------------------

namespace {
// This order is the layout of the saved block. The stream holds no keys, so moving, adding or
// dropping an entry makes existing saves read wrongly, and kBooleanSlot and kSavedRanges have to
// change with it.
constexpr std::array<const char*, SessionMgr::SAVED_PARAMETER_COUNT> kSavedKeys = {
    "max_players", "number_of_players", "number_of_humans", "rest_are_ai", "rounds",
    "difficulty",  "ai_setting",        "game_length",      "scenario"};
constexpr size_t kBooleanSlot = 3;  // rest_are_ai; every other value is an int

// The values a saved block may hold, in the block's order: seats and players 1..6 (humans
// 0..6), rounds not negative, the choices of the set-up screens (difficulty 0..2, computer
// players 0..3, game length 0..2) and the scenarios 0..6. The boolean slot takes anything.
struct SavedRange {
    int32_t least;
    int32_t most;
};
// Matched to kSavedKeys by position: the last pair, 0 to 6, belongs to scenario and fits the seven
// entries of kPlayersAllowed. The pair in the boolean slot only keeps the positions aligned;
// readSavedSession does not look at it.
constexpr std::array<SavedRange, SessionMgr::SAVED_PARAMETER_COUNT> kSavedRanges = {{
    {1, 6}, {1, 6}, {0, 6}, {0, 1}, {0, INT32_MAX}, {0, 2}, {0, 3}, {0, 2}, {0, 6}}};

void printFailure(const std::exception& e) { std::cerr << "SessionMgr: " << platform::describe(e) << "\n"; }
}  // namespace

const std::array<const char*, SessionMgr::SAVED_PARAMETER_COUNT>& SessionMgr::savedParameterKeys() { return kSavedKeys; }

// Writes eight ints and one boolean. A failure can show in two ways, as an exception or as the
// stream's failed mark, and both give false.
bool SessionMgr::saveGameState(io::VRKDataOutputStream& out) {
    try {
        for (size_t i = 0; i < kSavedKeys.size(); ++i) {
            if (i == kBooleanSlot) out.writeBoolean(getParameterBoolean(kSavedKeys[i]));
            else out.writeInt(getParameterInt(kSavedKeys[i]));
        }
        return !out.hasFailed();
    } catch (const std::exception& e) {
        util::Debug::out(CNAME, "saveGameState() " + platform::describe(e), 0);
        printFailure(e);
        out.markFailed();
        return false;
    }
}

// Only reads and checks, storing nothing, so an exception halfway through the block leaves the
// current settings as they were.
SessionMgr::SavedSession SessionMgr::readSavedSession(io::VRKDataInputStream& in) {
    SavedSession values;
    for (size_t i = 0; i < kSavedKeys.size(); ++i) {
        if (i == kBooleanSlot) {
            values[i] = Value::boolean(in.readBoolean());
            continue;
        }
        values[i] = Value::integer(
            RecordReader::inRange(in, in.readInt(), kSavedRanges[i].least, kSavedRanges[i].most, kSavedKeys[i]));
    }
    return values;
}

// The lock is held across all nine values, so another thread sees either the old set or the new
// one. putDirect takes the same mutex again, which works because it is recursive.
void SessionMgr::storeSavedSession(const SavedSession& values) {
    std::lock_guard<std::recursive_mutex> lock(mParametersMutex);
    for (size_t i = 0; i < kSavedKeys.size(); ++i) putDirect(kSavedKeys[i], values[i]);
}

bool SessionMgr::loadGameState(io::VRKDataInputStream& in) {
    try {
        // Reading is complete before storing begins, so a broken block changes no setting; the
        // stream is then marked failed for whoever reads on.
        storeSavedSession(readSavedSession(in));
        return true;
    } catch (const std::exception& e) {
        util::Debug::out(CNAME, "loadGameState() " + platform::describe(e), 0);
        printFailure(e);
        in.markFailed();
        return false;
    }
}

// Returns the session to its state between games, while settings other than the scenario are kept.
// Each mutex is taken in a block of its own and released before the next, so no two are held at
// once and no lock order has to be kept with other threads.
void SessionMgr::reset() {
    util::Debug::out(CNAME, "reset() *** CLEARING CLIENT TABLE ***", 0);
    {
        std::lock_guard<std::recursive_mutex> tables(mClientTableMutex);
        if (mClientTable) mClientTable->clear();
        if (mPendingClientTable) mPendingClientTable->clear();
    }
    {
        std::lock_guard<std::mutex> lock(mNamesMutex);
        mUniversalName = "undetermined";
        mCreatorUniversalName = "non-existent";
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mGameStartedMutex);
        mGameStarted = false;
    }
    mIsCreator = false;
    // Goes through putParameter and not putDirect so that it is announced: update then sets the
    // number of allowed players back to the 5 of scenario 1.
    putParameter("scenario", 1);
    setGameStarted(false);
}

}  // namespace vrk::ge
