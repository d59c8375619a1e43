/*
 * Checks how programFile turns a resource name into a path below the folder held in the session
 * parameter "path". The parameter lives in the session manager, so Mgr must be created before
 * setFolder is called. Names that stay inside the folder come back joined and cleaned; names that
 * climb out of it throw.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/gui/ProgramFiles.h"

namespace {

using vrk::ge::Mgr;
using vrk::ge::gui::programFile;

class ProgramFiles : public ::testing::Test {
protected:
    void SetUp() override { Mgr::create(); }
    void TearDown() override { Mgr::destroy(); }
    void setFolder(const std::string& folder) { Mgr::getSessionMgr()->putParameter("path", folder); }
};

TEST_F(ProgramFiles, NamesResolveInsideTheProgramFolder) {
    struct Case {
        const char* folder;
        const char* name;
        const char* file;
    };
    // An empty folder adds no leading slash, and a trailing separator survives. In "art/../b.tga"
    // the ".." cancels "art", which leaves b.tga directly in /game.
    const Case cases[] = {
        {"/game", "art/a.tga", "/game/art/a.tga"},
        {"/game/", "art/a.tga", "/game/art/a.tga"},
        {"", "art/a.tga", "art/a.tga"},
        {"/", "a.tga", "/a.tga"},
        {"/game", "art\\font\\f.fnt", "/game/art/font/f.fnt"},
        {"/game", ".hidden/...", "/game/.hidden/..."},
        // Not in normal form: a root, doubled separators, "." and ".." parts that stay inside.
        {"/game", "/art/a.tga", "/game/art/a.tga"},
        {"/game", "\\\\art\\a.tga", "/game/art/a.tga"},
        {"/game", "art//a.tga", "/game/art/a.tga"},
        {"/game", "./art/./a.tga", "/game/art/a.tga"},
        {"/game", "art/../b.tga", "/game/b.tga"},
        {"/game", "art/", "/game/art/"},
        {"/game", "art/..", "/game/."},
        {"/game", "", "/game/"},
        {"", "/a.tga", "a.tga"},
    };
    for (const Case& c : cases) {
        setFolder(c.folder);
        EXPECT_EQ(programFile(c.name), c.file) << "folder \"" << c.folder << "\", name \"" << c.name << "\"";
    }
}

TEST_F(ProgramFiles, NamesThatClimbOutOfTheFolderAreRefused) {
    setFolder("/game");
    // In "art/../../a.tga" the first ".." cancels "art" and the second would leave /game.
    for (const char* name : {"..", "../a.tga", "..\\a.tga", "art/../../a.tga", "/../a.tga", "./../a.tga"})
        EXPECT_THROW(programFile(name), platform::IllegalArgumentException) << name;
}

}  // namespace
