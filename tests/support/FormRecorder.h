// Records what the forms of the process report to the form observer, for as long as it lives:
// forms shown and freed, and every caption that a form or one of its controls receives.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "rtl/Forms.h"

class FormRecorder {
 public:
  struct Entry {
    FormEventKind kind;
    std::string form;     // the form's name
    std::string control;  // the control's name (the form's own for its events)
    std::string text;     // TextChanged: the new caption

    bool operator==(const Entry&) const = default;
  };

  FormRecorder();
  ~FormRecorder();
  FormRecorder(const FormRecorder&) = delete;
  FormRecorder& operator=(const FormRecorder&) = delete;

  const std::vector<Entry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

  // The captions that the control of that name on forms of that name received, in order.
  std::vector<std::string> Texts(const std::string& form, const std::string& control) const;
  // How often forms of that name reported the event.
  int Count(FormEventKind kind, const std::string& form) const;

 private:
  std::vector<Entry> entries_;
};

std::ostream& operator<<(std::ostream& out, const FormRecorder::Entry& entry);
