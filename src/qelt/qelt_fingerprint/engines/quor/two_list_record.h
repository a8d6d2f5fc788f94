// The stored form of a reference fingerprint: a header, then two coded lists of sub-fingerprints.
#pragma once

#include "qelt/qelt_fingerprint/engines/quor/chunk_lists.h"

namespace zpsdk::quor {

// Also fills in the lists' own header. Throws std::bad_alloc.
HostBytes codeTwoListRecord(QuorChunkLists& lists);

}  // namespace zpsdk::quor
