#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace vrk::ge::gui {

class VComponent;

// Builds a resource file from the project's text sources (the resource compiler's work;
// the layout of a source folder is documented in assets/README.md). It holds no
// knowledge of any widget: the tables go to their registries through their own
// registration, every widget is made from its registered class and set up by its own
// parseResourceLine, and the file is written through the registries' and widgets' own
// writeResource. Run with "resource_builder" on, so that images, sounds and fonts only
// read sizes and metrics.
//
// The tables come from ResourceSources: each entry is registered at the id its key names,
// and the ids between get empty slots. Every image and sound file must exist and every
// font file measure.
//
// The widget tree may include files: the line ".include <file>" inside a widget reads the
// widgets of that file (a path below the including file's folder, holding whole widgets)
// as children of the widget, so that each screen keeps its tree in a file of its own. A
// text widget's ".file <file>" names its text's file the same way; the file must be a
// regular file. Neither leads out of the tree's folder, through ".." or through a link. Each
// such file is read once, through the open file that was checked, and a text widget is
// handed the bytes read (parseResourceFile), not the name. The folder's own files, tree.txt
// and the tables, are read the same way (ResourceSources::readBelow): one that is missing is
// left out, one that stands but is no regular file below the folder is refused.
//
// A source that cannot be read is an IOException naming it (inside a line's error when a
// line named it). Other errors (a malformed line, an unknown class, keyword or key, a
// registration that fails, a text longer than the resource file holds, too many files
// included) are thrown as ResourceParseException naming the file and line.
class ResourceBuilder {
public:
    static constexpr const char* CNAME = "ResourceBuilder";
    static constexpr const char* INCLUDE = ".include";
    static constexpr const char* TEXT_FILE = ".file";
    // Files open one inside another, at most, the tree's own file among them.
    static constexpr int32_t MAX_INCLUDE_DEPTH = 8;
    // Files that one tree includes, at most.
    static constexpr int32_t MAX_INCLUDED_FILES = 256;

    ResourceBuilder() = delete;

    // Registers the tables of the folder's sources and builds its widget tree; the root,
    // or null when the folder has no tree source.
    static std::shared_ptr<VComponent> build(const std::string& folder);
    // build, then the resource file's bytes. The bytes are read back through the resource
    // loader and written again; a file that does not come back byte for byte is an error.
    static std::vector<uint8_t> compile(const std::string& folder);
    // The widget tree of a tree source: "<dotted class name> {" opens a widget, "}" closes
    // it (it is then finished and added to the widget around it), ".include <file>" reads
    // the widgets of a file relative to name's folder, every other line is one line of the
    // open widget's text form. name labels the errors.
    static std::shared_ptr<VComponent> parseTree(std::istream& text, const std::string& name);
};

}  // namespace vrk::ge::gui
