#pragma once

namespace vrk::ge {

// An object whose references to other game objects become ids under named keys before it
// is saved (saveObjectLinks) and are turned back into references after loading
// (restoreObjectLinks). clearObjectLinks drops the ids once a save is over.
class GameObjectLinker {
public:
    virtual ~GameObjectLinker() = default;
    virtual void saveObjectLinks() = 0;
    virtual void restoreObjectLinks() = 0;
    virtual void clearObjectLinks() = 0;
};

}  // namespace vrk::ge
