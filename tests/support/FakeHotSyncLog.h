// Points LogAddEntry at an in-process recorder for as long as the object lives.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "palmlibs/hskHslog.h"

// Owns a copy of the text, so an entry stays valid after the caller's buffer is gone.
struct LogEntry {
  std::string text;
  std::int32_t activity;
  std::int32_t timeStamp;  // as passed: -1 true, 0 false

  bool operator==(const LogEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LogEntry& entry);

class FakeHotSyncLog {
 public:
  FakeHotSyncLog();
  ~FakeHotSyncLog();
  // Not copyable: `current_` holds the object's address.
  FakeHotSyncLog(const FakeHotSyncLog&) = delete;
  FakeHotSyncLog& operator=(const FakeHotSyncLog&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  // Static, since a plain function pointer carries no object.
  static std::int32_t KVR_CDECL Add(const char* text, std::int32_t activity,
                                    std::int32_t timeStamp);

  static FakeHotSyncLog* current_;
  // The target of LogAddEntry before this object, put back by the destructor.
  TLogAddEntry previous_;
  std::vector<LogEntry> entries_;
};
