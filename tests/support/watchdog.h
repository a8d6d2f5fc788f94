// Ends the program where a test has not finished within a minute: a deadlock has no other end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <thread>

namespace test {

class Watchdog {
public:
    explicit Watchdog(const char* what)
        : thread_([what](const std::stop_token& stop) {
              std::mutex mutex;
              std::unique_lock lock(mutex);
              std::condition_variable_any().wait_for(lock, stop, std::chrono::seconds(60),
                                                     [&] { return stop.stop_requested(); });
              if (!stop.stop_requested()) {
                  std::fprintf(stderr, "deadlock: %s\n", what);
                  std::_Exit(1);
              }
          }) {}

private:
    std::jthread thread_;
};

}  // namespace test
