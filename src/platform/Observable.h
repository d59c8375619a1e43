#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

template <class Arg>
class Observable;

// Told of changes of an Observable it was added to.
template <class Arg>
class Observer {
public:
    virtual ~Observer() = default;
    virtual void update(Observable<Arg>& source, const Arg& arg) = 0;
};

// A list of observers with a "changed" mark. notifyObservers does nothing unless the mark
// is set; it clears the mark and calls each observer outside the lock, the most recently
// added first, over a snapshot of the list (observers may add or remove observers while
// being told). An observer must be removed before it is destroyed.
template <class Arg>
class Observable {
public:
    virtual ~Observable() = default;

    void addObserver(Observer<Arg>* o) {
        std::lock_guard<std::recursive_mutex> lock(mObserversMutex);
        if (o && std::find(mObservers.begin(), mObservers.end(), o) == mObservers.end()) mObservers.push_back(o);
    }
    void deleteObserver(Observer<Arg>* o) {
        std::lock_guard<std::recursive_mutex> lock(mObserversMutex);
        mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), o), mObservers.end());
    }
    void deleteObservers() {
        std::lock_guard<std::recursive_mutex> lock(mObserversMutex);
        mObservers.clear();
    }
    int countObservers() const {
        std::lock_guard<std::recursive_mutex> lock(mObserversMutex);
        return static_cast<int>(mObservers.size());
    }

    void notifyObservers(const Arg& arg) {
        std::vector<Observer<Arg>*> snapshot;
        {
            std::lock_guard<std::recursive_mutex> lock(mObserversMutex);
            if (!mChanged) return;
            mChanged = false;
            snapshot = mObservers;
        }
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) (*it)->update(*this, arg);
    }

    void setChanged() {
        std::lock_guard<std::recursive_mutex> lock(mObserversMutex);
        mChanged = true;
    }
    void clearChanged() {
        std::lock_guard<std::recursive_mutex> lock(mObserversMutex);
        mChanged = false;
    }
    bool hasChanged() const {
        std::lock_guard<std::recursive_mutex> lock(mObserversMutex);
        return mChanged;
    }

private:
    mutable std::recursive_mutex mObserversMutex;
    std::vector<Observer<Arg>*> mObservers;
    bool mChanged = false;
};

}  // namespace platform
