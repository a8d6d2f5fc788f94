// The base of the containers as the quantizers see them, which keeps their calls in order: prepare
// every feature channel, store frames, finalize, read.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_result.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace axtr {

// A call out of order gives wrongState. Lack of memory is thrown, though finalize() may give a
// code for it.
class CContainerAdapter {
public:
    CContainerAdapter() = default;
    CContainerAdapter(const CContainerAdapter&) = delete;
    CContainerAdapter& operator=(const CContainerAdapter&) = delete;
    virtual ~CContainerAdapter() = default;

    // The version and the metadata are the module's; the spec describes the quantised frames.
    EAXtrResult prepare(const char* featureName, std::uint32_t major, std::uint32_t minor,
                        const vovezove::MetaData* metaData, const vovezove::FeatureSpec* spec);

    // Copies the frames.
    EAXtrResult store(const char* featureName, std::uint32_t major, std::uint32_t minor,
                      const void* data, std::uint32_t bytesPerFrame, std::uint32_t frameCount);

    // Needs a prepared feature, but no frames.
    EAXtrResult finalize();

    // 0 and null until finalize() has succeeded.
    std::uint64_t getDataSize() const { return state_ == State::finished ? doGetDataSize() : 0; }
    const void* getData() const { return state_ == State::finished ? doGetData() : nullptr; }

    // Forgets the features and their frames.
    void reset();

    // The object behind the adapter, whose type each adapter names.
    virtual void* getContainer() = 0;

protected:
    virtual EAXtrResult doPrepare(const char* featureName, std::uint32_t major, std::uint32_t minor,
                                  const vovezove::MetaData* metaData,
                                  const vovezove::FeatureSpec* spec) = 0;
    virtual EAXtrResult doStore(const char* featureName, std::uint32_t major, std::uint32_t minor,
                                const void* data, std::uint32_t bytesPerFrame,
                                std::uint32_t frameCount) = 0;
    virtual EAXtrResult doFinalize() = 0;
    virtual std::uint64_t doGetDataSize() const = 0;
    virtual const void* doGetData() const = 0;
    virtual void doReset() = 0;

private:
    enum class State { idle, prepared, storing, finished };

    bool isOpen() const { return state_ == State::prepared || state_ == State::storing; }

    State state_ = State::idle;
};

// Calls visit(key, value) for the texts, then the integers, then the floats.
template <typename Visit>
void forEachSetting(const vovezove::MetaData& metaData, const Visit& visit) {
    const auto visitAll = [&](std::uint32_t count, const char* const* keys, const auto* values) {
        for (std::uint32_t i = 0; i < count; ++i) {
            visit(keys[i], values[i]);
        }
    };
    visitAll(metaData.stringCount, metaData.stringKeys, metaData.stringValues);
    visitAll(metaData.intCount, metaData.intKeys, metaData.intValues);
    visitAll(metaData.floatCount, metaData.floatKeys, metaData.floatValues);
}

}  // namespace axtr
