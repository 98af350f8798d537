/*
 * Registers itself as the form observer, copies each event into a list and answers questions by
 * searching that list.
 */
#include "tests/support/FormRecorder.h"

#include "rtl/Forms.h"

FormRecorder::FormRecorder() {
  // Captures the recorder's address, so the observer has to be removed before the object dies.
  // Names are copied because a form may be freed later.
  SetFormObserver([this](const FormEvent& event) {
    entries_.push_back({event.kind, event.form->Name(),
                        event.control != nullptr ? event.control->Name() : std::string(),
                        event.text});
  });
}

FormRecorder::~FormRecorder() {
  // Clears the observer and restores no earlier one, so only one recorder should live at a time.
  SetFormObserver(nullptr);
}

std::vector<std::string> FormRecorder::Texts(const std::string& form,
                                             const std::string& control) const {
  std::vector<std::string> texts;
  for (const Entry& entry : entries_) {
    if (entry.kind == FormEventKind::TextChanged && entry.form == form &&
        entry.control == control) {
      texts.push_back(entry.text);
    }
  }
  return texts;
}

int FormRecorder::Count(FormEventKind kind, const std::string& form) const {
  int count = 0;
  for (const Entry& entry : entries_) {
    if (entry.kind == kind && entry.form == form) ++count;
  }
  return count;
}

std::ostream& operator<<(std::ostream& out, const FormRecorder::Entry& entry) {
  return out << "{" << static_cast<int>(entry.kind) << ", " << entry.form << ", " << entry.control
             << ", \"" << entry.text << "\"}";
}
