/*
 * Counts the bytes of all queued pieces against one cap and picks which holders fail when a write
 * does not fit. A writer calls admit and then hold for its pieces under the same lock, since admit
 * reserves nothing; sent and release follow as bytes go out. holds_ counts a piece over all
 * holders and held_ within one, and heldBytes_ is the sum of the sizes in holds_.
 */
#include "kqm/veltra/comm/WriteBudget.h"

#include <algorithm>
#include <utility>

namespace kqm::veltra::comm {

WriteBudget::Holder::Holder(std::shared_ptr<WriteBudget> budget) : budget_(std::move(budget)) {
    // The holder registers before its derived part exists, but makingRoom skips holders that hold
    // nothing, so evicted is not called on it yet.
    const std::lock_guard<std::mutex> held(budget_->lock_);
    budget_->holders_.push_back(this);
}

WriteBudget::Holder::~Holder() {
    // Only the pointer is removed here. The counts go down through release alone, so the holder
    // must have released its pieces before, and must not be destroyed under lock().
    const std::lock_guard<std::mutex> held(budget_->lock_);
    std::erase(budget_->holders_, this);
}

std::shared_ptr<WriteBudget> WriteBudget::process() {
    static const std::shared_ptr<WriteBudget> budget = std::make_shared<WriteBudget>();
    return budget;
}

WriteBudget::Pieces WriteBudget::piecesOf(std::span<const uint8_t> bytes) {
    Pieces pieces;
    // 150000 bytes become pieces of 65536, 65536 and 18928.
    for (size_t at = 0; at < bytes.size(); at += PIECE_BYTES) {
        const std::span<const uint8_t> piece = bytes.subspan(at, std::min(PIECE_BYTES, bytes.size() - at));
        pieces.push_back(std::make_shared<const std::vector<uint8_t>>(piece.begin(), piece.end()));
    }
    return pieces;
}

bool WriteBudget::admit(Holder& writer, std::span<const Buffer> pieces, std::vector<std::string>& failures) {
    std::unordered_set<Piece> writing;
    for (const Buffer& piece : pieces) writing.insert(piece.get());
    for (;;) {
        // Failing holders may have let go of pieces that the write brings: it holds them anew.
        size_t needed = 0;
        for (const Piece piece : writing)
            if (!holds_.contains(piece)) needed += piece->size();
        if (heldBytes_ + needed <= maxBytes_) return true;
        const std::vector<Holder*> failing = makingRoom(writer, writing, heldBytes_ + needed - maxBytes_);
        if (failing.empty()) {
            failures.push_back(failureLine(writer));
            return false;
        }
        for (Holder* holder : failing) {
            // The line comes before evicted, because it reports unsent_, which the releases in
            // evicted bring down.
            failures.push_back(failureLine(*holder));
            holder->evicted();
        }
    }
}

std::vector<WriteBudget::Holder*> WriteBudget::makingRoom(const Holder& writer, const std::unordered_set<Piece>& writing,
                                                          size_t missing) const {
    // Those that have more to go out than the writer, the most first.
    std::vector<Holder*> order;
    // Strictly more, so the writer and its equals are never candidates.
    for (Holder* holder : holders_)
        if (holder->unsent_ > writer.unsent_ && !holder->held_.empty()) order.push_back(holder);
    std::stable_sort(order.begin(), order.end(), [](const Holder* a, const Holder* b) { return a->unsent_ > b->unsent_; });

    // The holds of each piece that the holders taken so far leave to others; a piece is freed
    // when none are left.
    std::unordered_map<Piece, size_t> left;
    const auto freedBy = [&](const Holder& holder) {
        size_t freed = 0;
        for (const auto& [piece, count] : holder.held_) {
            const Holds& holds = holds_.at(piece);
            // The count over all holders is entered at the first sight of a piece; later holders
            // subtract from what is left. A piece held once by each of two holders frees nothing
            // with the first and its full size with the second.
            size_t& others = left.try_emplace(piece, holds.count).first->second;
            others -= count;
            if (others == 0 && !writing.contains(piece)) freed += holds.bytes;
        }
        return freed;
    };
    std::vector<Holder*> taken;
    size_t freed = 0;
    for (Holder* holder : order) {
        taken.push_back(holder);
        freed += freedBy(*holder);
        if (freed >= missing) break;
    }
    if (freed < missing) return {};
    // Spared, the last taken first: a holder without whose failure the others free enough.
    for (size_t i = taken.size(); i-- > 0;) {
        // With 100 missing and holders freeing 30 and then 100, the second stays (130 - 100 is too
        // little) and the first is spared (130 - 30 is enough).
        size_t own = 0;
        for (const auto& [piece, count] : taken[i]->held_)
            if (left.at(piece) == 0 && !writing.contains(piece)) own += holds_.at(piece).bytes;
        if (freed - own < missing) continue;
        freed -= own;
        // The spared holder's counts go back, so pieces it shares no longer count as freed by the
        // holders checked next.
        for (const auto& [piece, count] : taken[i]->held_) left.at(piece) += count;
        taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return taken;
}

std::string WriteBudget::failureLine(const Holder& holder) const {
    return "WARNING:  CommandConnection:  Failed the connection to " + holder.description() + ", which held " +
           std::to_string(holder.unsent_) + " bytes waiting to go out, to keep the queued writes within " +
           std::to_string(maxBytes_) + " bytes";
}

void WriteBudget::hold(Holder& holder, const Buffer& piece, size_t unsent) {
    // The key is a bare address, so the holder must keep its Buffer alive until release.
    Holds& holds = holds_[piece.get()];
    if (holds.count++ == 0) {
        holds.bytes = piece->size();
        heldBytes_ += holds.bytes;
    }
    ++holder.held_[piece.get()];
    holder.unsent_ += unsent;
}

// Clamped, so that an n above what is left gives 0 instead of wrapping round.
void WriteBudget::sent(Holder& holder, size_t n) { holder.unsent_ -= std::min(n, holder.unsent_); }

void WriteBudget::release(Holder& holder, const Buffer& piece, size_t unsent) {
    sent(holder, unsent);
    const auto own = holder.held_.find(piece.get());
    // A piece the holder does not hold lowers unsent_ but leaves the shared counts alone.
    if (own == holder.held_.end()) return;
    if (--own->second == 0) holder.held_.erase(own);
    const auto found = holds_.find(piece.get());
    if (--found->second.count == 0) {
        heldBytes_ -= found->second.bytes;
        holds_.erase(found);
    }
}

}  // namespace kqm::veltra::comm
