/*
 * Folds the device's callbacks into at most one waiting call on the receiver's thread: the
 * callback sets posted_ and queues a call, which clears it and runs taken_.
 */
#include "gui/app/TakenNotice.h"

#include <utility>

#include "core/instrument/VirtualD10Device.h"

namespace varnock {

// The callback may fire as soon as it is added, so id_ must stay declared after taken_ and
// posted_, which it uses.
TakenNotice::TakenNotice(VirtualD10Device& device, QObject* receiver, std::function<void()> taken)
    : device_(device), taken_(std::move(taken)),
      id_(device.AddOnTaken([this, receiver](std::span<const std::uint8_t>) {
          // exchange returns the old value, so only the caller that finds false posts.
          if (!posted_.exchange(true)) {
              QMetaObject::invokeMethod(
                  receiver,
                  [this] {
                      // First: a message taken from here on posts another call.
                      posted_.store(false);
                      taken_();
                  },
                  Qt::QueuedConnection);
          }
      })) {}

TakenNotice::~TakenNotice() {
    device_.RemoveOnTaken(id_);
}

} // namespace varnock
