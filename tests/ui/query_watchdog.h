// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// Ends the test program with a failure, instead of letting it hang, when a guarded call does not
// return in time: a query that loops forever holds the GUI thread, so no timer of its own event
// loop could fire, and a thread of its own watches the clock instead. The failure names the call
// as the guard's `describe` tells it, as a QString (asked only then, while the call still runs),
// and the program exits with status 1, which CTest reports as a failure at once.
class QueryWatchdog {
 public:
  explicit QueryWatchdog(std::chrono::milliseconds limit = std::chrono::seconds(5))
      : limit_(limit), thread_([this] { Watch(); }) {}

  ~QueryWatchdog() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }

  QueryWatchdog(const QueryWatchdog&) = delete;
  QueryWatchdog& operator=(const QueryWatchdog&) = delete;

  // Runs `call` and returns what it returns.
  template <typename Describe, typename Call>
  decltype(auto) Guard(const Describe& describe, Call&& call) {
    const std::function<std::string()> description = [&] {
      return QString(describe()).toStdString();
    };
    Arm(&description);
    struct Disarm {
      QueryWatchdog* watchdog;
      ~Disarm() { watchdog->Arm(nullptr); }
    } disarm{this};
    return std::forward<Call>(call)();
  }

 private:
  void Arm(const std::function<std::string()>* description) {
    const std::lock_guard lock(mutex_);
    description_ = description;
    deadline_ = std::chrono::steady_clock::now() + limit_;
  }

  // Looks every tenth of a second, so that a guarded call costs no wake-up of this thread.
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) {
      if (description_ != nullptr && std::chrono::steady_clock::now() >= deadline_) {
        const std::string what = (*description_)();
        std::fprintf(stderr, "FAIL! %s did not return within %lld ms: it hangs\n", what.c_str(),
                     static_cast<long long>(limit_.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
      }
    }
  }

  const std::chrono::milliseconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<std::string()>* description_ = nullptr;
  std::chrono::steady_clock::time_point deadline_;
  bool stopping_ = false;
  std::thread thread_;
};
