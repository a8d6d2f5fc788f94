// All of a feature object that doesn't depend on its element type. The stream and its quantisers
// are in feature_stream.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"
#include "qelt/qelt_fingerprint/axtr/avfc/feature_object_base.h"
#include "qelt/qelt_fingerprint/axtr/avfc/heap_matrix.h"
#include "qelt/qelt_fingerprint/axtr/avfc/quant_block.h"

namespace avfc {

class UntypedFeatureObject : public CFeatureObjectBase {
public:
    UntypedFeatureObject& operator=(const UntypedFeatureObject&) = delete;

    std::size_t readFromStream(std::span<const std::uint8_t> stream) override;
    std::size_t writeToStream(std::span<std::uint8_t> buffer) override;
    std::size_t getStreamSize() override;

    std::uint16_t getId() const override { return id_; }
    const std::string& getName() const override { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    std::string_view getTypeName() const override { return getMatrixInfo().typeName; }
    bool isEmpty() const override;

    float getMsPerRow() const override { return msPerRow_; }
    void setMsPerRow(float ms) override { msPerRow_ = ms; }
    std::uint64_t getDurationMs() const override;
    void storeMsPerRowParam() override;

    // Turns the parameter back into the time per row. Without it, as defaultMsPerRow().
    void loadMsPerRowParam();

    // A time per row of 0 becomes 30 ms.
    void defaultMsPerRow();

    void setIntParam(const std::string& name, int value) override;
    void setFloatParam(const std::string& name, float value) override;
    void setStringParam(const std::string& name, const std::string& value) override;
    bool getIntParam(int* out, std::string_view name, bool erase) override;
    bool getFloatParam(float* out, std::string_view name, bool erase) override;
    bool getStringParam(std::string* out, std::string_view name, bool erase) override;
    ParamMap<int>& getIntParams() override { return intParams_; }
    ParamMap<std::string>& getParams() override { return params_; }
    void print(std::ostream& out) override;

    // Back to the state of a default-constructed object.
    void clear();

    // 0 until the object has had to parse a stored quant block.
    std::size_t getQuantBlockSize() const;

protected:
    struct RowRange {
        std::uint32_t first;
        std::uint32_t count;
    };

    UntypedFeatureObject() = default;
    UntypedFeatureObject(std::string name, std::uint16_t id) : id_(id), name_(std::move(name)) {}

    // The copy builds its own quantisers when it needs them.
    UntypedFeatureObject(const UntypedFeatureObject& source);

    RowRange excerptRows(std::uint32_t skipMs, std::uint32_t durationMs) const;

    // Both handle the matrix buffer. When reading, it runs to the end of the stream.
    virtual void writeMatrixPart(ByteWriter& out) = 0;
    virtual std::size_t readMatrixPart(std::span<const std::uint8_t> buffer) = 0;

    // What the typed halves of those two are made of. Only floats are ever quantised.
    static std::string_view storedTypeTag(std::span<const std::uint8_t> buffer);
    CQuantModule<float>* activeQuantizer() const;
    void writeQuantized(const HeapMatrix<float>& matrix, ByteWriter& out);
    std::size_t readQuantized(HeapMatrix<float>& matrix, std::span<const std::uint8_t> buffer);

private:
    void writeStream(ByteWriter& out);
    void writeParamBlock(ByteWriter& out) const;
    void readSubBlocks(ByteReader& in, std::int16_t version);
    void readParamBlock(ByteReader& in, std::int16_t version);
    void updateQuantizers();

    // Sets up the quantisers that the id implies, unless there is a stored quant block. Returns the
    // number of columns that they cover.
    std::uint32_t prepareQuantizer(bool zeroFlag);

    // Sets up the quantisers that a block describes. While there are no columns, only checks it.
    void parseQuantBlock(std::span<const std::uint8_t> block);

    std::uint16_t id_ = 0;
    std::string name_;
    float msPerRow_ = 0;
    ParamMap<std::string> params_;
    ParamMap<int> intParams_;
    std::vector<std::uint8_t> quantBlock_;  // as it was read, and as it will be written
    QuantModulePtr idQuantizer_;
    QuantModulePtr streamQuantizer_;
};

}  // namespace avfc
