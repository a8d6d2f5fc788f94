/*
 * Runs one algorithm's record through a framework session and keeps what comes out for a test to
 * inspect. Constructing a Session starts the services, calls the record's init slot and opens the
 * session. Writes then hand over the audio, blocks arrive through receiver() and collect in
 * `blocks`, and retrieve() makes the text from them. Destruction goes the other way: session,
 * shutdown slot, blocks, services. That order rests on library_ being the first member.
 */
#include "support/session.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

#include "qelt/qelt_guard.h"
#include "qelt/qelt_modules.h"

namespace test {
namespace {

using namespace zpsdk;

constexpr std::array kServices{kHdoService, kCompressionService, kUtilsService};

std::string describe(ResultCode code, const char* answer) {
    if (code == kOk) {
        return answer != nullptr ? answer : "(null)";
    }
    std::ostringstream text;
    text << std::showbase << std::hex << code;
    return text.str();
}

}  // namespace

SupportLibrary::SupportLibrary() {
    requireOk(startServices(kServices));
}

SupportLibrary::~SupportLibrary() {
    stopServices(kServices);
}

Session::Session(const AlgorithmInterface& record, const AudioFormat& audio) : record_(record) {
    callSlot(record.init);
    opened = catchingFailures(kFrameworkSource,
                              [&] { session_ = openPcmSession(record, audio, 0, receiver()); });
}

Session::Session(const AlgorithmInterface& record, const FrameFormat& format) : record_(record) {
    callSlot(record.init);
    opened = catchingFailures(kFrameworkSource,
                              [&] { session_ = openFrameSession(record, format, receiver()); });
}

Session::~Session() {
    // Left to its own destructor, the session would outlive the shutdown slot's call, though it
    // was opened after init.
    session_.reset();
    callSlot(record_.shutdown);
}

// The lambda captures nothing, so the Session travels as `self` and must stay at one address while
// the session lives.
BlockReceiver Session::receiver() {
    return {[](void* self, FingerprintSession* /*session*/, BlockPtr block) {
                static_cast<Session*>(self)->blocks.push_back(std::move(block));
            },
            this};
}

ResultCode Session::write(ByteSpan data, std::uint64_t timestampUs) {
    std::uint8_t flag = 0;
    const ResultCode code =
        qelt_fingerprint_write(get(), data.data(), data.size(), timestampUs, &flag);
    // The flag starts at 0, so a write that leaves it alone clears `complete`.
    complete = flag != 0;
    return code;
}

ResultCode Session::writeInPieces(ByteSpan data, std::size_t pieceSize) {
    ResultCode code = kOk;
    // The last piece may be short: 10 bytes in pieces of 4 go as 4, 4 and 2. pieceSize must be
    // above 0, or `at` would not advance. Empty data writes nothing and gives kOk.
    for (std::size_t at = 0; at < data.size() && code == kOk; at += pieceSize) {
        code = write(data.subspan(at, std::min(pieceSize, data.size() - at)));
    }
    return code;
}

ResultCode Session::end() {
    return qelt_fingerprint_end_of_write(get(), &endFlags);
}

ResultCode Session::retrieve() {
    // The list only lends the pointers, in order of arrival; `blocks` still owns them.
    std::vector<FingerprintBlock*> list(blocks.size());
    std::ranges::transform(blocks, list.begin(), &BlockPtr::get);
    HostText output;
    std::uint64_t size = 0;
    const ResultCode code = qelt_fingerprint_retrieve(get(), list, nullptr, OutPtr(output), &size);
    // A string can't be made from a null pointer, so no output becomes an empty text.
    text = output != nullptr ? output.get() : "";
    return code;
}

std::string Session::info(const char* key) {
    const char* answer = nullptr;
    const ResultCode code = qelt_fingerprint_get_info(get(), key, &answer);
    return describe(code, answer);
}

Bytes Session::data(std::size_t block) const {
    const HostBytes& bytes = blocks.at(block)->data;
    return {bytes.begin(), bytes.end()};
}

std::string dataInfo(FingerprintBlock& block, const char* key) {
    const char* answer = nullptr;
    const ResultCode code = qelt_fingerprint_block_data_info(&block, key, &answer);
    return describe(code, answer);
}

}  // namespace test
