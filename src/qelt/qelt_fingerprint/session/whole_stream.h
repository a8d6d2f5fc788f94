// What the adapters share that make one block of a whole stream: counting its bytes, timing the
// engine, emitting the block once, and the "FINGERPRINT" document around it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "qelt/qelt_fingerprint/session/adapter.h"
#include "qelt/qelt_fingerprint/session/document.h"
#include "qelt/qelt_time.h"

namespace zpsdk {

// The two times that a document reports. It starts when it is made.
class StreamTimer {
public:
    // Returns what `work` returns, and counts the time it took as compute time.
    template <typename Work>
    decltype(auto) compute(Work&& work) {
        const Lap lap{computeUs_};
        return work();
    }

    // The total time runs from the start to the last call of this.
    void markTotal() { totalUs_ = microsecondsSince(startUs_); }

    [[nodiscard]] std::uint64_t computeMs() const { return computeUs_ / kMicrosecondsPerMs; }
    [[nodiscard]] std::uint64_t totalMs() const { return totalUs_ / kMicrosecondsPerMs; }

private:
    struct Lap {
        ~Lap() { sumUs += microsecondsSince(startUs); }

        std::uint64_t& sumUs;
        std::uint64_t startUs = qelt_time_now_us();
    };

    std::uint64_t startUs_ = qelt_time_now_us();
    std::uint64_t computeUs_ = 0;
    std::uint64_t totalUs_ = 0;
};

struct WholeStreamState : AdapterState {
    // Returns what `write` returns, having timed it and counted the bytes.
    template <typename Write>
    decltype(auto) feed(ByteSpan data, Write&& write) {
        bytesWritten += data.size();
        return timer.compute(write);
    }

    StreamTimer timer;
    std::uint64_t bytesWritten = 0;

    // Once it is set, a further end of write has nothing to do: a second block would make the
    // document fail.
    bool emitted = false;
};

// All of the following throw a Failure or std::bad_alloc.

// Emits the block that stands for every byte written. `data` is HostBytes to take over, or a
// ByteSpan.
template <typename Data>
void emitWholeStream(FingerprintSession* session, WholeStreamState& state, Data&& data,
                     HostBytes privateData = {}) {
    const BlockTiming timing{.durationUs = session->audio.durationUs(state.bytesWritten)};
    requireOk(
        fingerprint_emit_block(session, std::forward<Data>(data), timing, std::move(privateData)));
    state.emitted = true;
}

// The body of an end of write. Once the block is out there is nothing to do. Otherwise `finish`
// takes the state and runs as compute time, the total time ends with it, and `conclude` takes the
// state and what `finish` returned, if anything.
template <typename State, typename Finish, typename Conclude>
ResultCode endWholeStream(FingerprintSession* session, Finish&& finish, Conclude&& conclude,
                          Site site = Site::here()) {
    const auto end = [&](State& state) {
        if (state.emitted) {
            return;
        }
        if constexpr (std::is_void_v<std::invoke_result_t<Finish, State&>>) {
            state.timer.compute([&] { finish(state); });
            state.timer.markTotal();
            conclude(state);
        } else {
            auto outcome = state.timer.compute([&] { return finish(state); });
            state.timer.markTotal();
            conclude(state, std::move(outcome));
        }
    };
    return withState<State>(session, end, site);
}

// Null for an empty list. More than one block is unsupported.
const FingerprintBlock* onlyBlock(BlockList blocks);

// "FINGERPRINT" with its times and "AUDIO". The audio is the block's, or `withoutBlock` if it is
// null.
XmlPtr startDocument(FingerprintSession* session, WholeStreamState& state,
                     const FingerprintBlock* block, const BlockTiming& withoutBlock);

// That and the block as "DATA" in Base64. Without a block the duration is cut to whole seconds.
HostText wholeStreamDocument(FingerprintSession* session, WholeStreamState& state,
                             BlockList blocks);

namespace slots {

template <typename State>
ResultCode wholeStreamOutput(FingerprintSession* session, BlockList blocks, HostText& text) {
    return withState<State>(
        session, [&](State& state) { text = wholeStreamDocument(session, state, blocks); });
}

}  // namespace slots
}  // namespace zpsdk
