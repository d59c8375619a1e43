#include "vrk/ge/gui/ResourceBuilder.h"

#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "vrk/ge/gui/DisplayBuffer.h"
#include "vrk/ge/gui/FontMgr.h"
#include "vrk/ge/gui/ImageMgr.h"
#include "vrk/ge/gui/ResourceMgr.h"
#include "vrk/ge/gui/ResourceParseException.h"
#include "vrk/ge/gui/SoundMgr.h"
#include "vrk/ge/gui/VComponent.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"
#include "vrk/ge/gui/WidgetClasses.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"
#include "vrk/ge/util/VRKStringTokenizer.h"

namespace vrk::ge::gui {

namespace {

namespace fs = std::filesystem;

// Calls line(tokens, text) for every line of the source that is neither blank nor a
// comment ("//" first); a failure becomes a ResourceParseException naming file and line.
void forEachLine(std::istream& text, const std::string& name,
                 const std::function<void(util::VRKStringTokenizer&, const std::string&)>& line) {
    std::string s;
    for (int32_t number = 1; std::getline(text, s); ++number) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        util::VRKStringTokenizer tokens(s);
        if (!tokens.hasMoreTokens()) continue;
        if (util::VRKStringTokenizer(s).nextToken().rfind("//", 0) == 0) continue;
        try {
            line(tokens, s);
        } catch (const std::exception& e) {
            throw ResourceParseException(name + ":" + std::to_string(number) + ": " + platform::describe(e));
        }
    }
}

// Runs reader over the source file of the folder when it exists.
void readSource(const fs::path& folder, const char* file,
                const std::function<void(util::VRKStringTokenizer&, const std::string&)>& line) {
    const fs::path path = folder / file;
    if (!fs::exists(path)) return;
    const std::vector<uint8_t> bytes = platform::readFile(path.string(), ResourceBuilder::MAX_SOURCE_BYTES);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    forEachLine(text, path.string(), line);
}

bool boolToken(util::VRKStringTokenizer& tokens) {
    const std::string t = tokens.nextToken();
    if (t != "true" && t != "false") throw platform::IllegalArgumentException("not true or false: " + t);
    return t == "true";
}

void noMore(util::VRKStringTokenizer& tokens) {
    if (tokens.hasMoreTokens()) throw platform::IllegalArgumentException("more values than the line takes");
}

void check(bool ok, const std::string& what) {
    if (!ok) throw platform::IllegalArgumentException(what + " was refused");
}

void readTables(const fs::path& folder) {
    const ResourceMgr::Registries r = ResourceMgr::registries();
    ImageMgr& images = r.images;
    SoundMgr& sounds = r.sounds;
    FontMgr& fonts = r.fonts;
    readSource(folder, "images.txt", [&](util::VRKStringTokenizer& t, const std::string&) {
        const std::string key = t.nextToken(), file = t.nextToken();
        const bool preload = boolToken(t);
        const int32_t cache = VComponent::nextInt(t);
        noMore(t);
        const int32_t id = images.size();
        check(images.registerImage(file, key, id, preload, cache), "image " + key);
        // The builder's images only learn their sizes: one without a size has no readable file.
        if (images.getImage(id)->getWidth() <= 0) throw platform::IOException("image " + key + " has no readable file");
    });
    readSource(folder, "sounds.txt", [&](util::VRKStringTokenizer& t, const std::string&) {
        const std::string key = t.nextToken(), file = t.nextToken();
        const int32_t type = VComponent::nextInt(t), value = VComponent::nextInt(t);
        const float volume = static_cast<float>(VComponent::nextInt(t));
        const bool preload = boolToken(t);
        noMore(t);
        check(sounds.registerSound(file, key, sounds.size(), type, value, volume, preload), "sound " + key);
    });
    readSource(folder, "fonts.txt", [&](util::VRKStringTokenizer& t, const std::string&) {
        const std::string key = t.nextToken(), name = t.nextToken();
        const int32_t style = VComponent::nextInt(t), size = VComponent::nextInt(t);
        noMore(t);
        const int32_t id = fonts.size();
        check(fonts.registerFont(name, style, size, key, id), "font " + key);
        // The builder's fonts only measure: one without metrics has no readable file.
        if (fonts.get(id)->getHeight() <= 0) throw platform::IOException("font " + key + " has no readable font file");
    });
    std::shared_ptr<util::StrTbl> table;
    readSource(folder, "strings.txt", [&](util::VRKStringTokenizer& t, const std::string&) {
        std::string text = t.nextToken();
        if (text == ".table") {
            const std::string name = t.nextToken();
            noMore(t);
            table = std::make_shared<util::StrTbl>(name);
            util::StrMgr::addTable(name, table);
            return;
        }
        if (!table) throw platform::IllegalStateException("an entry before the first .table line");
        std::optional<std::string> alternate;
        int32_t flags = 0;
        if (t.hasMoreTokens()) alternate = t.nextToken();
        if (t.hasMoreTokens()) flags = VComponent::nextInt(t);
        noMore(t);
        table->add(std::move(text), std::move(alternate), flags);
    });
}

std::vector<uint8_t> write(VComponent* root) {
    io::UnsyncByteArrayOutputStream bytes;
    io::VRKDataOutputStream out(bytes);
    if (!ResourceMgr::writeResources(out, root)) throw ResourceParseException("the resource file did not write");
    out.flush();
    return bytes.toByteArray();
}

}  // namespace

std::shared_ptr<VComponent> ResourceBuilder::parseTree(std::istream& text, const std::string& name) {
    std::vector<std::shared_ptr<VComponent>> open;
    std::shared_ptr<VComponent> root;
    forEachLine(text, name, [&](util::VRKStringTokenizer& t, const std::string& line) {
        const std::string first = t.nextToken();
        if (first == "}") {
            noMore(t);
            if (open.empty()) throw platform::IllegalStateException("\"}\" without an open widget");
            std::shared_ptr<VComponent> done = std::move(open.back());
            open.pop_back();
            done->finish();
            if (!open.empty()) open.back()->add(done);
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
        if (!open.back()->parseResourceLine(line)) throw ResourceParseException("unknown keyword " + first);
    });
    if (!open.empty()) throw ResourceParseException(name + ": " + std::to_string(open.size()) + " widget(s) not closed");
    return root;
}

std::shared_ptr<VComponent> ResourceBuilder::build(const std::string& folder) {
    readTables(folder);
    const fs::path tree = fs::path(folder) / "tree.txt";
    if (!fs::exists(tree)) return nullptr;
    const std::vector<uint8_t> bytes = platform::readFile(tree.string(), MAX_SOURCE_BYTES);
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
    if (in.remaining() != 0) throw ResourceParseException("the resource file has bytes after its tree");
    if (write(again.get()) != bytes) throw ResourceParseException("the resource file does not read back as it was written");
    return bytes;
}

}  // namespace vrk::ge::gui
