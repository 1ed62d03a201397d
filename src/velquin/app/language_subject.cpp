#include "velquin/app/language_subject.h"

#include <algorithm>

#include <wx/log.h>

namespace {
LanguageSubject* g_subject = nullptr;
}

void Subject::Attach(Observer* observer) {
  if (observer) observers_.push_back(observer);
}

void Subject::Detach(Observer* observer) {
  if (!observer) return;
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

LanguageSubject* LanguageSubject::Instance() {
  if (!g_subject) g_subject = new LanguageSubject;
  return g_subject;
}

bool LanguageSubject::Exists() { return g_subject != nullptr; }

void LanguageSubject::DestroyInstance() {
  delete g_subject;
  g_subject = nullptr;
}

void LanguageSubject::Notify() {
  wxLogMessage("Language notify");
  // A window may attach or detach others while it relabels itself: walk a copy, and skip an
  // observer that has left the list meanwhile (it may be gone).
  const std::vector<Observer*> observers = observers_;
  for (Observer* o : observers) {
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->DynamicLang();
  }
}
