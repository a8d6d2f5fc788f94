// A Tessimo fingerprint and its configuration as text. These throw a Failure or std::bad_alloc.
#pragma once

#include "qelt/qelt_fingerprint/engines/tessimo/config.h"
#include "qelt/qelt_fingerprint/session/block.h"

namespace zpsdk {

// The values in decimal, with one space between them.
HostText alg1_tessimo_values_text(const FingerprintBlock& block);

// Appends "DATA", which holds that text.
void addTessimoValues(XmlElement& parent, const FingerprintBlock& block);

// Appends "TM_CONFIG".
void addTessimoConfig(XmlElement& parent, const tessimo::TessimoConfig& config);

}  // namespace zpsdk
