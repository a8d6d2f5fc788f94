// Streams in one process share nothing that matters if threads do as well as separate processes.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>

#include "workload.h"

namespace bench {
namespace {

using namespace std::chrono_literals;
using Work = std::function<void()>;

constexpr int kRounds = 3;
constexpr auto kRoundLength = 700ms;

// Streams per second of each of the eight workers.
using Rates = std::array<double, 8>;

// The first stream is not counted: in a new process it pays for copying its parent's pages.
double streamsPerSecond(const Work& stream) {
    stream();
    const auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> elapsed{};
    int streams = 0;
    for (; elapsed < kRoundLength; ++streams) {
        stream();
        elapsed = std::chrono::steady_clock::now() - start;
    }
    return streams / elapsed.count();
}

Rates onThreads(const Work& stream) {
    Rates rates{};
    std::vector<std::jthread> threads;
    for (double& rate : rates) {
        threads.emplace_back([&] { rate = streamsPerSecond(stream); });
    }
    threads.clear();
    return rates;
}

Rates inProcesses(const Work& stream) {
    void* page =
        mmap(nullptr, sizeof(Rates), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        throw std::runtime_error("there is no memory to share");
    }
    const auto unmap = [](Rates* rates) { munmap(rates, sizeof(Rates)); };
    const std::unique_ptr<Rates, decltype(unmap)> rates(static_cast<Rates*>(page), unmap);
    for (double& rate : *rates) {
        const pid_t child = fork();
        if (child < 0) {
            throw std::runtime_error("no further process could be started");
        }
        if (child == 0) {
            rate = streamsPerSecond(stream);
            _exit(0);
        }
    }
    while (wait(nullptr) > 0) {
    }
    return *rates;
}

double total(const Rates& rates) {
    return std::accumulate(rates.begin(), rates.end(), 0.0);
}

}  // namespace

double threadsAgainstProcesses(const Work& stream) {
    double threads = 0;
    double processes = 0;
    for (int round = 0; round < kRounds; ++round) {
        threads = std::max(threads, total(onThreads(stream)));
        processes = std::max(processes, total(inProcesses(stream)));
    }
    return threads / processes;
}

}  // namespace bench
