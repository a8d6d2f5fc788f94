// usage: decoder_allocations FILE...
// Reads each file to its end with each allocation failing in turn. The failure must come back as
// std::bad_alloc, thrown again after the decoder's library has returned, and nothing may leak; an
// exception that unwinds a library's frames skips its clean-up, which the leak checker reports.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "audio_file.h"
#include "support/allocations.h"

namespace {

constexpr std::size_t kFramesPerRead = 4096;

void readToEnd(const std::string& path) {
    example::AudioFile file(path);
    while (!file.read(kFramesPerRead).empty()) {
    }
}

// The number of allocations failed, or -1 where one gave another outcome.
std::int64_t failEachIn(const std::string& path) {
    bool wrong = false;
    const std::int64_t failed = test::failEachAllocation([&](const test::Allocations& watch) {
        try {
            readToEnd(path);
        } catch (const std::bad_alloc&) {
            return;
        } catch (const std::exception& error) {
            const test::Unwatched own;
            if (watch.hasFailed()) {
                std::printf("%s, allocation %lld failing: %s\n", path.c_str(),
                            static_cast<long long>(watch.failing), error.what());
                wrong = true;
            }
        }
    });
    return wrong ? -1 : failed;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int index = 1; index < argc; ++index) {
        if (failEachIn(argv[index]) < 0) {
            status = 1;
        }
    }
    return status;
}
