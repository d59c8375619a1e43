#include "vrk/ge/gui/ResourceBuilder.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ProgramFiles.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/ResourceSources.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/VRKSound.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/IncludeBudget.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

namespace {

namespace fs = std::filesystem;

// The widget keywords whose one value is a free text.
bool isTextKeyword(const std::string& keyword) {
    static constexpr const char* kTextKeywords[] = {".set_text", ".set_second_text", ".set_help_text",
                                                    ResourceBuilder::TEXT_FILE};
    return std::any_of(std::begin(kTextKeywords), std::end(kTextKeywords),
                       [&](const char* k) { return keyword == k; });
}

void check(bool ok, const std::string& where, const std::string& what) {
    if (!ok) throw ResourceParseException(where + ": " + what + " was refused");
}

// Whether the name is a regular file under the program folder; a name that leaves the
// folder is none.
bool isProgramFile(const std::string& name) {
    try {
        std::error_code ignored;
        return fs::is_regular_file(programFile(name), ignored);
    } catch (const platform::IllegalArgumentException&) {
        return false;
    }
}

// Registers the tables of the sources, each entry at its id; the ids between entries get
// empty slots, which answer none.
void registerTables(const ResourceSources& sources) {
    const ResourceMgr::Registries r = ResourceMgr::registries();
    for (const ResourceSources::ImageEntry& e : sources.images()) {
        while (r.images.size() < e.id) r.images.addEmptySlot();
        check(r.images.registerImage(e.file, e.key, e.id, e.preload, e.cacheSeconds), e.where, "image " + e.key);
        // The builder's images only learn their sizes: one without a size has no readable file.
        if (r.images.getImage(e.id)->getWidth() <= 0)
            throw ResourceParseException(e.where + ": image " + e.key + " has no readable file " + e.file);
    }
    for (const ResourceSources::SoundEntry& e : sources.sounds()) {
        while (r.sounds.size() < e.id) r.sounds.addEmptySlot();
        if (e.type != VRKSound::CD_SOUND && !isProgramFile(e.file))
            throw ResourceParseException(e.where + ": sound " + e.key + " has no file " + e.file);
        check(r.sounds.registerSound(e.file, e.key, e.id, e.type, e.value, static_cast<float>(e.volume), e.preload),
              e.where, "sound " + e.key);
    }
    for (const ResourceSources::FontEntry& e : sources.fonts()) {
        while (r.fonts.size() < e.id) r.fonts.addEmptySlot();
        check(r.fonts.registerFont(e.name, e.style, e.size, e.key, e.id), e.where, "font " + e.key);
        // The builder's fonts only measure: one without metrics has no readable file.
        if (r.fonts.get(e.id)->getHeight() <= 0)
            throw ResourceParseException(e.where + ": font " + e.key + " has no readable font file " + e.file());
    }
    for (const ResourceSources::StringTable& t : sources.stringTables()) {
        auto table = std::make_shared<util::StrTbl>(t.name);
        // Every id of the table has an entry, so that one without text answers none.
        int32_t next = 0;
        for (const ResourceSources::StringEntry& e : t.entries) {
            for (; next < e.id; ++next) table->add(std::nullopt);
            table->add(e.text, e.alternate, e.flags);
            ++next;
        }
        for (const int32_t count = ResourceSources::idCount(t.idTable); next < count; ++next) table->add(std::nullopt);
        util::StrMgr::addTable(t.name, table);
    }
}

std::vector<uint8_t> write(VComponent* root) {
    io::UnsyncByteArrayOutputStream bytes;
    io::VRKDataOutputStream out(bytes);
    if (!ResourceMgr::writeResources(out, root)) throw ResourceParseException("the resource file did not write");
    out.flush();
    return bytes.toByteArray();
}

}  // namespace

namespace {

// The state of one tree being parsed, across the files it includes.
struct TreeParse {
    // The folder of the tree's own file: every file that the tree names lies below it.
    explicit TreeParse(const std::string& name) : folder(fs::path(name).parent_path()) {}

    fs::path folder;
    std::vector<std::shared_ptr<VComponent>> open;
    std::shared_ptr<VComponent> root;
    util::IncludeBudget budget{ResourceBuilder::MAX_INCLUDE_DEPTH, ResourceBuilder::MAX_INCLUDED_FILES};

    void parse(std::istream& text, const std::string& name);
    void include(const std::string& from, const std::string& file);
    std::string namedFile(const std::string& from, const std::string& file) const;
    std::vector<uint8_t> readBelow(const std::string& path) const;
    std::vector<uint8_t> textFile(const std::string& from, const std::string& line) const;
};

// The path of a file that a line of `from` names, relative to from's folder. A name that
// could leave the tree's folder is refused: absolute, climbing with "..", or a link that
// leads out.
std::string TreeParse::namedFile(const std::string& from, const std::string& file) const {
    const fs::path relative(file);
    if (relative.empty() || relative.is_absolute() ||
        std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; }))
        throw platform::IllegalArgumentException("a file must lie below the naming file's folder: " + file);
    const fs::path path = fs::path(from).parent_path() / relative;
    // Resolved once, so that the refusal names what was checked.
    const fs::path real = platform::realPath(path);
    if (!platform::leadsBelow(folder, real))
        throw platform::IllegalArgumentException("a file must lie below the tree's folder: " + file + " is " +
                                                 real.string());
    return path.string();
}

// The bytes of a file that namedFile gave, read once by a walk that opens nothing outside
// the tree's folder: a name changed after namedFile's check brings in nothing from elsewhere.
std::vector<uint8_t> TreeParse::readBelow(const std::string& path) const {
    return ResourceSources::readBelow(folder.string(), path);
}

// The bytes of a widget's ".file NAME" line, once they have read as a text that the resource
// file can hold. The widget takes these bytes, never the name.
std::vector<uint8_t> TreeParse::textFile(const std::string& from, const std::string& line) const {
    util::VRKStringTokenizer t(line);
    t.nextToken();
    std::vector<uint8_t> bytes = readBelow(namedFile(from, t.nextToken()));
    ResourceSources::checkText(std::string(bytes.begin(), bytes.end()));
    return bytes;
}

void TreeParse::parse(std::istream& text, const std::string& name) {
    ResourceSources::forEachLine(text, name, [&](util::VRKStringTokenizer& t, const std::string& line,
                                                  const std::string&) {
        const std::string first = t.nextToken();
        if (first == "}") {
            t.requireEnd("the line");
            if (open.empty()) throw platform::IllegalStateException("\"}\" without an open widget");
            std::shared_ptr<VComponent> done = std::move(open.back());
            open.pop_back();
            done->finish();
            if (!open.empty()) open.back()->add(done);
            return;
        }
        if (first == ResourceBuilder::INCLUDE) {
            const std::string file = t.nextToken();
            t.requireEnd("the line");
            if (open.empty()) throw platform::IllegalStateException("an include outside any widget");
            include(name, file);
            return;
        }
        if (t.hasMoreTokens() && t.nextToken() == "{" && !t.hasMoreTokens()) {
            if (open.empty() && root) throw platform::IllegalStateException("a second root widget");
            if (open.size() >= static_cast<size_t>(VComponent::MAX_RESOURCE_DEPTH))
                throw platform::IllegalStateException("widgets nested too deep");
            std::shared_ptr<VComponent> widget = WidgetClasses::create(first);
            if (!widget->init()) throw platform::IllegalStateException("init() of " + first + " failed");
            if (open.empty()) root = widget;
            open.push_back(std::move(widget));
            return;
        }
        if (open.empty()) throw platform::IllegalStateException("a line outside any widget");
        // The widgets keep the first word of a text: one of several words must be quoted.
        if (isTextKeyword(first) && t.hasMoreTokens())
            throw platform::IllegalArgumentException("a text of several words must be in double quotes");
        VComponent& widget = *open.back();
        const bool known = first == ResourceBuilder::TEXT_FILE ? widget.parseResourceFile(first, textFile(name, line))
                                                               : widget.parseResourceLine(line);
        if (!known) throw ResourceParseException("unknown keyword " + first);
    });
}

void TreeParse::include(const std::string& from, const std::string& file) {
    const util::IncludeBudget::Level level = budget.deeper();
    if (const std::optional<std::string> why = budget.refusal()) throw platform::IllegalStateException(*why);
    const std::string path = namedFile(from, file);
    const size_t openBefore = open.size();
    const std::vector<uint8_t> bytes = readBelow(path);
    budget.countFile();
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    parse(text, path);
    if (open.size() != openBefore)
        throw ResourceParseException(path + ": the file must hold whole widgets (" +
                                     std::to_string(static_cast<int64_t>(open.size()) - static_cast<int64_t>(openBefore)) +
                                     " left open or closed too many)");
}

}  // namespace

std::shared_ptr<VComponent> ResourceBuilder::parseTree(std::istream& text, const std::string& name) {
    TreeParse tree(name);
    tree.parse(text, name);
    if (!tree.open.empty())
        throw ResourceParseException(name + ": " + std::to_string(tree.open.size()) + " widget(s) not closed");
    return tree.root;
}

std::shared_ptr<VComponent> ResourceBuilder::build(const std::string& folder) {
    registerTables(ResourceSources::read(folder));
    const fs::path tree = fs::path(folder) / "tree.txt";
    if (!ResourceSources::present(tree.string())) return nullptr;
    const std::vector<uint8_t> bytes = ResourceSources::readBelow(folder, tree.string());
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    return parseTree(text, tree.string());
}

std::vector<uint8_t> ResourceBuilder::compile(const std::string& folder) {
    std::shared_ptr<VComponent> root = build(folder);
    const std::vector<uint8_t> bytes = write(root.get());
    // Back through the loader into fresh widgets (the registries skip their second tables)
    // and out again.
    DisplayBuffer::clearSelectedObjects();
    std::unique_ptr<ResourceMgr> own;
    ResourceMgr* loader = ResourceMgr::getResourceMgr();
    if (!loader) loader = (own = std::make_unique<ResourceMgr>()).get();
    io::UnsyncByteArrayInputStream source(bytes);
    io::VRKDataInputStream in(source);
    std::shared_ptr<VComponent> again = loader->readResources(in);
    if (write(again.get()) != bytes) throw ResourceParseException("the resource file does not read back as it was written");
    return bytes;
}

}  // namespace vrk::ge::gui
