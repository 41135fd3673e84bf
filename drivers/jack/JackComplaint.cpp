/*
 * Keeps libjack's latest error text in a per-thread string, which is cleared before a request and
 * read if that request fails.
 */
#include "drivers/jack/JackComplaint.h"

#include <jack/jack.h>

#include <mutex>

namespace varnock {

namespace {

thread_local std::string tJackComplaint;

void KeepComplaint(const char* text) {
    // A null text is stored as empty, so JackComplaint then returns its fallback.
    tJackComplaint = text != nullptr ? text : "";
}

void SilentJack(const char*) {}

} // namespace

void SilenceJack() {
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(KeepComplaint);
        jack_set_info_function(SilentJack);
    });
}

void ClearJackComplaint() {
    tJackComplaint.clear();
}

std::string JackComplaint(const std::string& fallback) {
    return tJackComplaint.empty() ? fallback : tJackComplaint;
}

} // namespace varnock
