#pragma once
// Language-change notification: every window that shows text attaches an Observer to the one
// LanguageSubject when it is created, detaches it when it is destroyed, and relabels itself in
// DynamicLang after the interface language has changed. GUI thread only.
#include <vector>

class Observer {
 public:
  // Relabels every text of the window in the current language.
  virtual void DynamicLang() = 0;

 protected:
  ~Observer() = default;
};

class Subject {
 public:
  // Appends the observer (also when it is in the list already); nothing for null.
  void Attach(Observer* observer);
  // Removes every entry of the observer; nothing for null.
  void Detach(Observer* observer);
  virtual void Notify() = 0;

  std::size_t ObserverCount() const { return observers_.size(); }

 protected:
  ~Subject() = default;
  std::vector<Observer*> observers_;  // in attachment order; not owned
};

class LanguageSubject final : public Subject {
 public:
  // The process-wide subject, created empty on the first call.
  static LanguageSubject* Instance();
  // True while the subject exists.
  static bool Exists();
  // Frees the list (not the observers) and the subject; the next Instance makes a new one.
  static void DestroyInstance();

  // Logs "Language notify", then calls DynamicLang of every observer in list order.
  void Notify() override;

 private:
  LanguageSubject() = default;
  ~LanguageSubject() = default;
};
