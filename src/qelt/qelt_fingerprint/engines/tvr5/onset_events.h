// Group B: the sound events that onsets close together form, their classes, and how they recur.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/engines/tvr5/bounded_list.h"
#include "qelt/qelt_fingerprint/engines/tvr5/history.h"
#include "qelt/qelt_fingerprint/engines/tvr5/loudness.h"
#include "qelt/qelt_fingerprint/engines/tvr5/power_spectrum.h"
#include "qelt/qelt_fingerprint/engines/tvr5/record.h"

namespace zpsdk::tvr5 {

// Counts from 1. A band that has had no onset yet carries 0.
using EventId = std::uint64_t;

// The numbers enter the features.
enum class EventClass : std::uint8_t { none = 0, first = 1, second = 2 };

struct Verdict {
    EventClass eventClass;
    float posterior;   // of the first class
    float confidence;  // the smaller posterior over the larger, so 0 is the surest
};

struct EventHop {
    Loudness loudness;
    PerBand<EventId> events;        // a band belongs to an event until its next onset
    PerBand<Verdict> bandVerdicts;  // where the band first belongs to an event
    Verdict verdict;                // at the mean of those places
};

// Each band carries one event, and a hop can begin one more.
using OpenEvents = BoundedList<EventId, kLoudnessBands + 1>;

struct EventState {
    History<EventHop> history;
    EventId lastEvent = 0;
    OpenEvents open;  // begun and not yet measured
};

void tvr5_onset_update(const Loudness& loudness, EventState& state);

EventFeatures tvr5_onset_fill(const EventState& state, const RealFft<kSpanHops>& fft);

}  // namespace zpsdk::tvr5
