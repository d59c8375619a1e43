#include "kqm/veltra/comm/WriteBudget.h"

#include <algorithm>

namespace kqm::veltra::comm {

WriteBudget::Holder::Holder(std::shared_ptr<WriteBudget> budget) : budget_(std::move(budget)) {
    const std::lock_guard<std::mutex> held(budget_->lock_);
    budget_->holders_.push_back(this);
}

WriteBudget::Holder::~Holder() {
    const std::lock_guard<std::mutex> held(budget_->lock_);
    std::erase(budget_->holders_, this);
}

std::shared_ptr<WriteBudget> WriteBudget::process() {
    static const std::shared_ptr<WriteBudget> budget = std::make_shared<WriteBudget>();
    return budget;
}

bool WriteBudget::admit(Holder& writer, std::span<const Buffer> buffers, std::vector<std::string>& failures) {
    const auto adding = [&] {
        size_t bytes = 0;
        for (size_t i = 0; i < buffers.size(); ++i) {
            const bool before = std::any_of(buffers.begin(), buffers.begin() + static_cast<std::ptrdiff_t>(i),
                                            [&](const Buffer& b) { return b == buffers[i]; });
            if (!before && !holds_.contains(buffers[i].get())) bytes += buffers[i]->size();
        }
        return bytes;
    };
    for (size_t needed = adding(); heldBytes_ + needed > maxBytes_; needed = adding()) {
        // The writer goes first among equals: it is the one that asks for more.
        Holder* most = &writer;
        for (Holder* holder : holders_)
            if (holder->unsent_ > most->unsent_) most = holder;
        failures.push_back("WARNING:  CommandConnection:  Failed the connection to " + most->description() +
                           ", which held the most waiting to go out (" + std::to_string(most->unsent_) +
                           " bytes): the queued writes would pass " + std::to_string(maxBytes_) + " bytes");
        if (most == &writer) return false;
        most->evicted();
    }
    return true;
}

void WriteBudget::hold(Holder& holder, const Buffer& buffer, size_t unsent) {
    if (holds_[buffer.get()]++ == 0) heldBytes_ += buffer->size();
    holder.unsent_ += unsent;
}

void WriteBudget::sent(Holder& holder, size_t n) { holder.unsent_ -= std::min(n, holder.unsent_); }

void WriteBudget::release(Holder& holder, const Buffer& buffer, size_t unsent) {
    sent(holder, unsent);
    const auto found = holds_.find(buffer.get());
    if (found == holds_.end()) return;
    if (--found->second == 0) {
        heldBytes_ -= buffer->size();
        holds_.erase(found);
    }
}

}  // namespace kqm::veltra::comm
