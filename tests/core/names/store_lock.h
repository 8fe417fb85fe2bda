// Whether another thread could take a names store's lock right now.
#pragma once
#include <future>

#include "core/names/comment_container.h"

namespace ryx::test {

inline bool storeLockIsFree(TCommentContainer& store) {
  return std::async(std::launch::async, [&store] { return store.tryHold().owns_lock(); }).get();
}

}  // namespace ryx::test
