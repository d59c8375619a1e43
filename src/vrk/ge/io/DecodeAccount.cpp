/*
 * Keeps one current account per thread; nested openings restore their predecessor, so they must
 * close in reverse order.
 */
#include "vrk/ge/io/DecodeAccount.h"

namespace vrk::ge::io {

namespace {
thread_local DecodeAccount* tOpen = nullptr;
}

DecodeAccount* DecodeAccount::current() { return tOpen; }

DecodeAccount::Open::Open(DecodeAccount& account) : mPrevious(tOpen) { tOpen = &account; }

DecodeAccount::Open::~Open() { tOpen = mPrevious; }

}  // namespace vrk::ge::io
