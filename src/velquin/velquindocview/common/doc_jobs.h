#pragma once
// The jobs a document has queued, so that closing it can end them. Each job is made as a
// Tracked<J>, which reports to the document when it starts, returns and is deleted. Close
// cancels every job, resumes an executer that waits for the GUI, and waits until the running
// ones have returned; a job that had not started yet returns at once when its turn comes.
//
// Threads: Make and Close on the GUI thread; the jobs run on executer threads.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "threadpool/job.h"

namespace velquin {

class DocumentJobs : public std::enable_shared_from_this<DocumentJobs> {
 public:
  template <class J>
  class Tracked : public J {
   public:
    template <class... Args>
    explicit Tracked(std::shared_ptr<DocumentJobs> owner, Args&&... args)
        : J(std::forward<Args>(args)...), owner_(std::move(owner)) {
      owner_->Add(this);
    }
    ~Tracked() override { owner_->Forget(this); }
    void execute() override {
      if (!owner_->Starting(this)) return;
      struct Done {
        DocumentJobs* owner;
        ~Done() { owner->Finished(); }
      } done{owner_.get()};
      J::execute();
    }

   private:
    std::shared_ptr<DocumentJobs> owner_;
  };

  template <class J, class... Args>
  std::unique_ptr<J> Make(Args&&... args) {
    return std::make_unique<Tracked<J>>(shared_from_this(), std::forward<Args>(args)...);
  }

  // Cancels, resumes and waits as above; later jobs do not run.
  void Close();
  // Jobs made and not yet deleted.
  std::size_t LiveCount();

 private:
  void Add(VQ::ThreadPool::Job* job);
  bool Starting(VQ::ThreadPool::Job* job);
  void Finished();
  void Forget(VQ::ThreadPool::Job* job);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<VQ::ThreadPool::Job*> live_;
  std::size_t running_ = 0;
  bool closing_ = false;
};

}  // namespace velquin
