// The project loader's worker thread: reads a project file away from the
// user-interface thread and hands the result over whole. The read touches
// nothing of the document; the window applies the result on its own thread.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/project/project_file.h"

namespace ryx {

class TProjectLoader {
 public:
  // Called on the worker thread; done gets the read and owns it.
  using TDone = std::function<void(std::unique_ptr<TProjectRead>)>;

  TProjectLoader() = default;
  ~TProjectLoader() { join(); }
  TProjectLoader(const TProjectLoader&) = delete;
  TProjectLoader& operator=(const TProjectLoader&) = delete;

  // False, starting nothing, while a load runs.
  bool start(const std::string& path, TProjectProgress progress, TDone done);
  // From start until done has returned. Saving a project waits for false.
  bool running() const { return running_; }
  // Waits for the thread to end.
  void join();

 private:
  std::thread thread_;
  std::atomic<bool> running_{false};
};

}  // namespace ryx
