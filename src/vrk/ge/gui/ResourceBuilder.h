#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace vrk::ge::gui {

class VComponent;

// Builds a resource file from the project's text sources (the resource compiler's work;
// the layout of a source folder is documented in assets/resources/README.md). It holds no
// knowledge of any widget: the tables go to their registries through their own
// registration, every widget is made from its registered class and set up by its own
// parseResourceLine, and the file is written through the registries' and widgets' own
// writeResource. Run with "resource_builder" on, so that images, sounds and fonts only
// read sizes and metrics.
//
// Errors (a source that cannot be read, a malformed line, an unknown class or keyword, a
// registration that fails) are thrown as ResourceParseException naming the file and line.
class ResourceBuilder {
public:
    static constexpr const char* CNAME = "ResourceBuilder";
    // The largest source file read.
    static constexpr size_t MAX_SOURCE_BYTES = size_t{4} << 20;

    ResourceBuilder() = delete;

    // Registers the tables of the folder's sources and builds its widget tree; the root,
    // or null when the folder has no tree source.
    static std::shared_ptr<VComponent> build(const std::string& folder);
    // build, then the resource file's bytes. The bytes are read back through the resource
    // loader and written again; a file that does not come back byte for byte is an error.
    static std::vector<uint8_t> compile(const std::string& folder);
    // The widget tree of a tree source: "<dotted class name> {" opens a widget, "}" closes
    // it (it is then finished and added to the widget around it), every other line is
    // one line of the open widget's text form. name labels the errors.
    static std::shared_ptr<VComponent> parseTree(std::istream& text, const std::string& name);
};

}  // namespace vrk::ge::gui
