/*
 * Reads one project at a time on a worker thread; running_ clears only after done has taken the
 * result.
 */
#include "core/project/project_loader.h"

namespace ryx {

bool TProjectLoader::start(const std::string& path, TProjectProgress progress, TDone done) {
  if (running_) return false;
  // Reaps the finished previous worker before its thread object is replaced.
  join();
  running_ = true;
  thread_ = std::thread([this, path, progress = std::move(progress), done = std::move(done)] {
    done(std::make_unique<TProjectRead>(readProjectFile(path, progress)));
    running_ = false;
  });
  return true;
}

void TProjectLoader::join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace ryx
