/*
 * Swaps the global LogAddEntry for a static function that records each call in the living object,
 * which it finds through `current_`.
 */
#include "tests/support/FakeHotSyncLog.h"

FakeHotSyncLog* FakeHotSyncLog::current_ = nullptr;

std::ostream& operator<<(std::ostream& out, const LogEntry& entry) {
  return out << "{\"" << entry.text << "\", " << entry.activity << ", " << entry.timeStamp << "}";
}

FakeHotSyncLog::FakeHotSyncLog() : previous_(LogAddEntry.Get()) {
  current_ = this;
  LogAddEntry = &FakeHotSyncLog::Add;
}

FakeHotSyncLog::~FakeHotSyncLog() {
  // Gives back the function found at construction, so recorders must end in reverse order.
  LogAddEntry = previous_;
  current_ = nullptr;
}

std::int32_t KVR_CDECL FakeHotSyncLog::Add(const char* text, std::int32_t activity,
                                           std::int32_t timeStamp) {
  current_->entries_.push_back({text, activity, timeStamp});
  return 0;
}
