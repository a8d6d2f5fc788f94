// What every adapter does: checking the session and its state, logging, and the stock answers.
//
// An adapter's state derives from AdapterState and names its magic number and its log source:
//
//     struct ExampleState : AdapterState {
//         static constexpr std::uint32_t kMagic = 0x12345678;
//         static constexpr LogSource kSource{"example_algorithm", Package::fingerprint};
//         ...
//     };
//
// The work passed to withState and createState runs inside catchingFailures(), so it may throw.
#pragma once

#include <span>
#include <utility>

#include "qelt/qelt_fingerprint/session/session.h"
#include "qelt/qelt_guard.h"
#include "qelt/qelt_lifecycle.h"

namespace zpsdk {

// Throws a Failure unless the session holds a State.
template <typename State>
State& stateOf(FingerprintSession* session, Site site = Site::here()) {
    requireSession(session, site);
    require(session->state != nullptr, State::kWithoutState, site);
    require(session->state->magic == State::kMagic, kWrongMagic, site);
    return static_cast<State&>(*session->state);
}

// The body of a slot: `work` takes the state, and returns a code or nothing.
template <typename State, typename Work>
ResultCode withState(FingerprintSession* session, Work&& work, Site site = Site::here()) {
    return catchingFailures(
        State::kSource, [&] { return work(stateOf<State>(session, site)); }, site);
}

// The body of a create slot: `make` returns a HostPtr to the state, which the session then holds.
template <typename State, typename Make>
ResultCode createState(FingerprintSession* session, Make&& make, Site site = Site::here()) {
    const auto attach = [&] {
        requireSession(session, site);
        HostPtr<State> state = make();
        state->magic = State::kMagic;
        session->state = state.release();
    };
    return catchingFailures(State::kSource, attach, site);
}

struct InfoAnswer {
    const char* key;
    const char* text;
};

// get_info's answer to a key that the caller has checked, or kUnsupported for one that is not in
// the table. "No such key" is an adapter's normal reply (the framework asks each one for its hop
// size), not a failure, so it is given outside catchingFailures(), which would log it.
ResultCode answerFrom(std::span<const InfoAnswer> answers, const char* key, const char*& text);

// A session whose create was refused has no state, and releasing it is no failure.
inline bool isWithoutState(const FingerprintSession* session) {
    return session != nullptr && session->state == nullptr;
}

// Slots that many records share.
namespace slots {

// init and shutdown of an algorithm that needs nothing.
inline ResultCode succeed() {
    return kOk;
}

// init and shutdown of one that holds on to services. The framework has started them already, so
// these only count.
template <const auto& kServices>
ResultCode holdServices() {
    startServices(kServices);
    return kOk;
}

template <const auto& kServices>
ResultCode releaseServices() {
    stopServices(kServices);
    return kOk;
}

template <typename State>
ResultCode destroy(FingerprintSession* session) {
    if (isWithoutState(session)) {
        return kOk;
    }
    return withState<State>(session, [&](State& state) {
        session->state = nullptr;
        deleteHost(&state);
    });
}

// end_of_write of an algorithm that emits its blocks as it goes.
template <typename State>
ResultCode nothingToEnd(FingerprintSession* session, std::uint32_t& /*endFlags*/) {
    return withState<State>(session, [](State& /*state*/) {});
}

// get_info from a fixed table of InfoAnswer.
template <const LogSource& kSource, const auto& kAnswers>
ResultCode infoFrom(FingerprintSession* session, const char* key, const char*& text) {
    const ResultCode checked = catchingFailures(kSource, [&] {
        require(key != nullptr, kInvalidArgument);
        requireSession(session);
    });
    return checked != kOk ? checked : answerFrom(kAnswers, key, text);
}

// get_info that answers every key with a null text.
template <const LogSource& kSource>
ResultCode nullInfo(FingerprintSession* session, const char* key, const char*& text) {
    return catchingFailures(kSource, [&] {
        require(key != nullptr, kInvalidArgument);
        requireSession(session);
        text = nullptr;
    });
}

// get_block_info that succeeds and leaves the text as it is.
template <const LogSource& kSource>
ResultCode noBlockInfo(const FingerprintBlock* block, const char* key, const char*& /*text*/) {
    return catchingFailures(kSource, [&] {
        require(key != nullptr, kInvalidArgument);
        requireBlock(block);
    });
}

// get_block_info and get_data_info that answer every key with a null text.
template <const LogSource& kSource, typename Text>
ResultCode nullBlockInfo(const FingerprintBlock* block, const char* key, Text& text) {
    const char* unused = nullptr;
    const ResultCode code = noBlockInfo<kSource>(block, key, unused);
    if (code == kOk) {
        text = nullptr;
    }
    return code;
}

}  // namespace slots
}  // namespace zpsdk
