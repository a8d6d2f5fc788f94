/*
 * Turns the module's C calls into C++ ones: a failed result becomes an exception, and a handle
 * gets an owner that releases it. A Module starts the module and fetches its interface table,
 * which classify needs, while begin calls the library directly. The streams and sessions that they
 * return call back into the module when destroyed, so they must go before the Module does.
 */
#include "dsp_client.h"

#include <zpsdk/host.h>

#include <sstream>
#include <stdexcept>

namespace example {

// With result 5 and the problem "No data", the message is "No data (result 0x5)."; with success it
// is "No data."
void fail(zpsdk_result result, const std::string& problem) {
    std::ostringstream sentence;
    sentence << problem;
    if (result != ZPSDK_SUCCESS) {
        sentence << " (result 0x" << std::hex << result << ")";
    }
    sentence << '.';
    throw std::runtime_error(sentence.str());
}

void check(zpsdk_result result, const std::string& problem) {
    if (result != ZPSDK_SUCCESS) {
        fail(result, problem);
    }
}

Module::Module() {
    const ManagerHandle* manager = zpsdk_host_manager();
    const void* table = nullptr;
    check(zpsdk_dsp_initialize(manager), "The module did not start");
    check(zpsdk_host_create_user(&user_), "The host gave no user handle");
    check(manager->acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &table),
          "The module offers no interface table");
    table_ = static_cast<const zpsdk_dsp_interface*>(table);
}

// Undoes the constructor in reverse: the user handle goes while the module is still up.
Module::~Module() {
    zpsdk_manager_handle_release(user_);
    zpsdk_dsp_shutdown();
}

Stream Module::begin(const char* algorithm, std::uint32_t sampleRate, std::uint32_t channels,
                     const std::string& refusal) const {
    DspFeatureHandle* stream = nullptr;
    check(zpsdk_dsp_feature_audio_begin(user_, algorithm, sampleRate, 16, channels, &stream),
          refusal);
    // Reached only on success, as check throws otherwise, so a refused stream never gets an owner.
    return {stream, zpsdk_dsp_feature_release};
}

Session Module::classify(std::uint32_t sampleRate, std::uint32_t channels,
                         zpsdk_dsp_block_callback callback, void* userData,
                         const std::string& refusal) const {
    DspInterfaceHandle* session = nullptr;
    check(table_->create_pcm_session(ZPSDK_DSP_ID_ACR_CHANNEL_AND_CONTENT, sampleRate,
                                     ZPSDK_DSP_FORMAT_SIGNED_16, channels, 0, callback, userData,
                                     &session),
          refusal);
    return {session, table_->release_session};
}

}  // namespace example
