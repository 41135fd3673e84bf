/*
 * Joins two MIDI systems by translating device numbers and handles. Open picks the inner system,
 * opens the device there and keeps a Route under a new outer handle; the other calls look that
 * Route up with Find and pass on its inner handle. Callbacks come back through Forward, which
 * finds the Route by the instance data and puts the outer handle in. A handle that is unknown or
 * of the wrong direction gives kInvalidHandle.
 */
#include "core/instrument/CombinedMidiSystem.h"

namespace varnock {

CombinedMidiSystem::CombinedMidiSystem(MidiSystem& first, MidiSystem& second)
    : first_(first), second_(second) {}

int CombinedMidiSystem::InputCount() {
    return first_.InputCount() + second_.InputCount();
}

int CombinedMidiSystem::OutputCount() {
    return first_.OutputCount() + second_.OutputCount();
}

// Numbers below firstCount stay as they are, the rest are shifted down: with firstCount 1, device
// 0 is device 0 of first and device 3 is device 2 of second. A number past both lists goes to
// second, whose result is passed on.
CombinedMidiSystem::Target CombinedMidiSystem::Pick(MidiSystem& first, MidiSystem& second,
                                                    int firstCount, int device) {
    if (device < firstCount) {
        return {&first, device};
    }
    return {&second, device - firstCount};
}

int CombinedMidiSystem::InputName(int device, std::string& name) {
    name.clear();
    // Pick would take a negative number for a device of first, as it is below any count.
    if (device < 0) {
        return MidiError::kBadDeviceId;
    }
    const Target target = Pick(first_, second_, first_.InputCount(), device);
    return target.system->InputName(target.device, name);
}

int CombinedMidiSystem::OutputName(int device, std::string& name) {
    name.clear();
    if (device < 0) {
        return MidiError::kBadDeviceId;
    }
    const Target target = Pick(first_, second_, first_.OutputCount(), device);
    return target.system->OutputName(target.device, name);
}

// The inner handle goes unused, since the caller knows only the outer one. The caller's own
// instance value replaces the route's address.
void CombinedMidiSystem::Forward(MidiHandle, std::uint32_t message, std::uintptr_t instance,
                                 std::uintptr_t param1, std::uintptr_t param2) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the instance data is the route's address.
    const Route* route = reinterpret_cast<const Route*>(instance);
    if (route->callback) {
        route->callback(route->outer, message, route->instance, param1, param2);
    }
}

int CombinedMidiSystem::Open(bool input, MidiHandle& handle, int device, MidiCallback callback,
                             std::uintptr_t instance) {
    // Cleared first, so that OpenFailure does not report an earlier open when the device number is
    // refused here.
    lastOpened_ = nullptr;
    if (device < 0) {
        return MidiError::kBadDeviceId;
    }
    const int firstCount = input ? first_.InputCount() : first_.OutputCount();
    const Target target = Pick(first_, second_, firstCount, device);
    // Set before the open is tried, because OpenFailure is wanted when it fails.
    lastOpened_ = target.system;
    // The route gets its outer handle before the inner open, so a callback that arrives during the
    // open already carries the right one. The counter moves on only after success.
    auto route = std::make_unique<Route>(
        Route{target.system, kNoHandle, nextHandle_, input, callback, instance});
    const auto routeAddress = reinterpret_cast<std::uintptr_t>(route.get());
    const int code =
        input ? target.system->OpenInput(route->inner, target.device, &Forward, routeAddress)
              : target.system->OpenOutput(route->inner, target.device, &Forward, routeAddress);
    // The route is freed on return, handle stays untouched and the number is used for the next
    // open.
    if (code != MidiError::kNoError) {
        return code;
    }
    handle = nextHandle_++;
    // Moving the unique_ptr leaves the Route itself in place, so the address given to the inner
    // system stays valid.
    routes_.emplace(handle, std::move(route));
    return MidiError::kNoError;
}

CombinedMidiSystem::Route* CombinedMidiSystem::Find(MidiHandle handle, bool input) {
    const auto it = routes_.find(handle);
    // Input and output handles share one map and one counter, so the direction has to be compared
    // too.
    return it != routes_.end() && it->second->input == input ? it->second.get() : nullptr;
}

int CombinedMidiSystem::Close(MidiHandle handle, bool input) {
    Route* route = Find(handle, input);
    if (!route) {
        return MidiError::kInvalidHandle;
    }
    const int code =
        input ? route->system->CloseInput(route->inner) : route->system->CloseOutput(route->inner);
    // The route goes only after the inner system has closed the device, as callbacks during the
    // close still need it. If the close fails, the handle stays usable and can be closed again.
    if (code == MidiError::kNoError) {
        routes_.erase(handle);
    }
    return code;
}

int CombinedMidiSystem::OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                                  std::uintptr_t instance) {
    return Open(true, handle, device, callback, instance);
}

int CombinedMidiSystem::CloseInput(MidiHandle handle) {
    return Close(handle, true);
}

// The header pointer is passed on unchanged; only the handle is translated.
int CombinedMidiSystem::AddInputBuffer(MidiHandle handle, MidiHeader* header) {
    Route* route = Find(handle, true);
    return route ? route->system->AddInputBuffer(route->inner, header) : MidiError::kInvalidHandle;
}

int CombinedMidiSystem::StartInput(MidiHandle handle) {
    Route* route = Find(handle, true);
    return route ? route->system->StartInput(route->inner) : MidiError::kInvalidHandle;
}

int CombinedMidiSystem::StopInput(MidiHandle handle) {
    Route* route = Find(handle, true);
    return route ? route->system->StopInput(route->inner) : MidiError::kInvalidHandle;
}

int CombinedMidiSystem::ResetInput(MidiHandle handle) {
    Route* route = Find(handle, true);
    return route ? route->system->ResetInput(route->inner) : MidiError::kInvalidHandle;
}

int CombinedMidiSystem::OpenOutput(MidiHandle& handle, int device, MidiCallback callback,
                                   std::uintptr_t instance) {
    return Open(false, handle, device, callback, instance);
}

int CombinedMidiSystem::CloseOutput(MidiHandle handle) {
    return Close(handle, false);
}

int CombinedMidiSystem::ResetOutput(MidiHandle handle) {
    Route* route = Find(handle, false);
    return route ? route->system->ResetOutput(route->inner) : MidiError::kInvalidHandle;
}

int CombinedMidiSystem::SendLong(MidiHandle handle, MidiHeader* header) {
    Route* route = Find(handle, false);
    return route ? route->system->SendLong(route->inner, header) : MidiError::kInvalidHandle;
}

// Looking up the same handle as in SendLong brings the header back to the system it was sent
// through.
int CombinedMidiSystem::ReleaseLong(MidiHandle handle, MidiHeader* header) {
    Route* route = Find(handle, false);
    return route ? route->system->ReleaseLong(route->inner, header) : MidiError::kInvalidHandle;
}

int CombinedMidiSystem::SendShort(MidiHandle handle, std::uint32_t message) {
    Route* route = Find(handle, false);
    return route ? route->system->SendShort(route->inner, message) : MidiError::kInvalidHandle;
}

int CombinedMidiSystem::WaitPlayed(MidiHandle handle) {
    Route* route = Find(handle, false);
    return route ? route->system->WaitPlayed(route->inner) : MidiError::kInvalidHandle;
}

std::string CombinedMidiSystem::ErrorText(int code) {
    return second_.ErrorText(code);
}

std::vector<std::string> CombinedMidiSystem::Unavailable() {
    std::vector<std::string> reasons = first_.Unavailable();
    // The loop keeps the returned temporary vector alive, so its strings can be moved out.
    for (std::string& reason : second_.Unavailable()) {
        reasons.push_back(std::move(reason));
    }
    return reasons;
}

std::string CombinedMidiSystem::OpenFailure() {
    return lastOpened_ ? lastOpened_->OpenFailure() : std::string();
}

} // namespace varnock
