// The calls a run's thread hands to a window's thread: kept in order until the window's
// thread takes them, one for each wake-up the window was sent.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace talven {

class PostedCalls {
 public:
  // Keeps call; any thread.
  void Add(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Runs the oldest call kept, if any; on the window's thread.
  void RunNext() {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (calls_.empty()) return;
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace talven
