// The front door of the library. Call init(), declare the features, append their frames, and write
// the signature as one AUID container (docs/formats/auid.md). One thread uses a handler at a time.
//
// The operations on features throw StandardException before init(), after clear() and for an
// unknown name. They pass on SPTLException, FeatureObjException and std::bad_alloc from below.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "qelt/qelt_fingerprint/axtr/avfc/exceptions.h"
#include "qelt/qelt_fingerprint/axtr/avfc/sign_data.h"

namespace avfc {

// The element types as addFeature() numbers them.
enum TypeIndex : std::uint32_t {
    kFloatIndex,
    kUint8Index,
    kUint16Index,
    kInt16Index,
    kUint32Index,
    kInt32Index,
    kUnsupportedIndex,
};

}  // namespace avfc

struct SignCompareResult {
    float score = 0;
    std::uint32_t reserved32 = 0;
    std::uint64_t reserved64 = 0;
};

class CAudioSignMulti {
public:
    virtual ~CAudioSignMulti() = default;

    // Scores 255 when both signatures have an active feature, and throws AudioSignException if not.
    virtual SignCompareResult compare(const CAudioSignMulti& other) const;

protected:
    std::unique_ptr<CSignDataMulti> signData_;
};

class CAudioSignHandler : public CAudioSignMulti {
public:
    // Starts an empty signature in place of any earlier one.
    void init() { signData_ = std::make_unique<CSignDataMulti>(); }
    bool isValid() const { return signData_ != nullptr; }
    void clear() { signData_.reset(); }

    // Adds an empty feature in place of any of that name. An unsupported avfc::TypeIndex adds none.
    void addFeature(const std::string& name, std::uint16_t id, std::uint32_t typeIndex);

    void setFeatMsPerRow(const std::string& name, float ms);
    void setFeatParam(const std::string& featName, const std::string& key,
                      const std::string& value);
    void setFeatParam(const std::string& featName, const std::string& key, int value);
    void setFeatParam(const std::string& featName, const std::string& key, float value);

    // Copies rows x cols elements, row by row and from any address, behind the feature's frames. T
    // must be the feature's type and cols the same every time. An unknown name makes a new feature.
    template <avfc::Element T>
    void appendMatrix(const std::string& featName, const T* data, std::uint32_t cols,
                      std::uint32_t rows);

    // Returns 0, or -1 when the handler is not valid. A signature without features throws
    // FeatureObjException. The caller checks the state of the stream.
    int writeSignature(std::ostream& out);

private:
    CSignDataMulti& signData() const;
    CFeatureObjectBase* findFeature(const std::string& name) const;
    CFeatureObjectBase& featureForParam(const std::string& name) const;
};
