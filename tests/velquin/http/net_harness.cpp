/*
 * Carries one connect, send and reply of a client through the test's event loop. RunExchange waits
 * for the connection event, sends on a worker thread while it keeps pumping events, joins the
 * thread, and only then reads the reply. The job's plain result fields are read after that join,
 * while its atomics and mutex cover what both threads use during the send.
 */
#include "net_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <fstream>

#include "support/gui.h"

namespace VQ::Test::Net {

SocketLog::SocketLog() {
  Bind(wxEVT_SOCKET, [this](wxSocketEvent& event) {
    // Recorded before the callback runs, so the callback can already ask Saw about this event.
    kinds.push_back(event.GetSocketEvent());
    if (on_event) on_event(event.GetSocketEvent());
  });
}

bool SocketLog::Saw(wxSocketNotify kind) const {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool SendJob::IsCancelled() {
  std::lock_guard<std::mutex> hold(mutex_);
  // Counts from 0: with cancel_at_check 2, calls 0 and 1 depend on `cancel` alone and call 2
  // onwards answers true.
  const int check = checks_++;
  return (cancel_at_check >= 0 && check >= cancel_at_check) || cancel.load();
}

void SendJob::SetProgress(int percent) {
  std::lock_guard<std::mutex> hold(mutex_);
  progress_.push_back(percent);
}

std::vector<int> SendJob::Progress() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return progress_;
}

wxThread::ExitCode SendJob::Entry() {
  try {
    result = send_(this);
  } catch (const PostCancelException&) {
    cancelled = true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Set last, so whoever sees it true finds the result fields written.
  finished = true;
  return nullptr;
}

Exchange RunExchange(PanoShare& share, const ExchangeSteps& steps) {
  Exchange out;
  SocketLog log;
  // `log` is a local, so every return below clears the handler first.
  share.SetEventHandler(log, 4711);
  if (steps.connect ? !steps.connect() : !share.ConnectToServer()) {
    share.ClearEventHandler();
    ADD_FAILURE() << "the connect did not start";
    return out;
  }
  const bool settled =
      PumpUntil([&] { return log.Saw(wxSOCKET_CONNECTION) || log.Saw(wxSOCKET_LOST); }, 10000);
  out.connected = log.Saw(wxSOCKET_CONNECTION);
  if (!settled || !out.connected) {
    share.ClearEventHandler();
    ADD_FAILURE() << (settled ? "the connection was lost" : "no connection event");
    return out;
  }
  if (steps.on_connected) steps.on_connected();

  SendJob job(steps.send ? steps.send
                         : [&share](PostJob* sink) { return share.SendRequest(sink); });
  job.cancel_at_check = steps.cancel_at_check;
  if (job.Run() != wxTHREAD_NO_ERROR) {
    share.ClearEventHandler();
    ADD_FAILURE() << "the send thread did not start";
    return out;
  }
  if (steps.while_sending) steps.while_sending(job);
  const bool ended = PumpUntil([&] { return job.finished.load(); }, 60000);
  // Joins the thread even after a timeout, because the job must not be destroyed while it runs.
  job.Wait();
  EXPECT_TRUE(ended) << "the send did not end";
  EXPECT_EQ(job.error, "");
  out.sent = job.result;
  out.cancelled = job.cancelled;
  out.progress = job.Progress();

  if (steps.close_after_send) {
    share.Close();
  } else {
    // What arrived while the send ran is read now; the rest on its input events.
    log.on_event = [&share](wxSocketNotify kind) {
      // Installed after the join, so ReadResponse never overlaps the send.
      if (kind == wxSOCKET_INPUT || kind == wxSOCKET_LOST) share.ReadResponse();
    };
    share.ReadResponse();
    out.complete = PumpUntil([&] { return share.IsResponseComplete(); }, 10000);
  }
  share.ClearEventHandler();
  return out;
}

std::string WritePatternFile(const std::string& path, std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // Unsigned arithmetic wraps, so a seed always gives the same bytes. With seed 0 the state goes
  // from 1 to 1103527590, whose top byte is 65.
  unsigned state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  // The temporary stream closes at the end of this statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
  return bytes;
}

}  // namespace VQ::Test::Net
