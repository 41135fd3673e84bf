#pragma once

#include <QObject>

#include <atomic>
#include <functional>

namespace varnock {

class VirtualD10Device;

// Calls taken on receiver's thread after the built-in instrument has taken
// one message or more: one queued call however many came meanwhile, so a
// library load is one call, not thousands. Made a member of receiver, it
// ends the calls before receiver goes; calls posted by then go with it.
class TakenNotice {
  public:
    TakenNotice(VirtualD10Device& device, QObject* receiver, std::function<void()> taken);
    ~TakenNotice();
    TakenNotice(const TakenNotice&) = delete;
    TakenNotice& operator=(const TakenNotice&) = delete;

  private:
    VirtualD10Device& device_;
    std::function<void()> taken_;
    std::atomic<bool> posted_{false};
    int id_;
};

} // namespace varnock
