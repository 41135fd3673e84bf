/*
 * Turns RtMidi's port names into the sequencer's own form and puts its failures into words,
 * keeping no state. Both name functions look for an address after the last space; without one, the
 * name comes back unchanged or the client is -1.
 */
#include "drivers/rtmidi/SequencerText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace varnock {

namespace {

bool AllDigits(const std::string& text) {
    // Empty text is refused, so ":0" is no address. The unsigned char keeps isdigit defined for
    // bytes above 127.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "client:port", both numbers.
bool IsAddress(const std::string& text) {
    // Splits at the first colon, so "14:0:1" fails on the rest, "0:1".
    const std::size_t colon = text.find(':');
    return colon != std::string::npos && AllDigits(text.substr(0, colon)) &&
           AllDigits(text.substr(colon + 1));
}

} // namespace

std::string SequencerPortName(const std::string& rtMidiName, bool kernelClient) {
    const std::size_t space = rtMidiName.rfind(' ');
    if (space == std::string::npos || !IsAddress(rtMidiName.substr(space + 1))) {
        return rtMidiName;
    }
    const std::string address = rtMidiName.substr(space + 1);
    const std::string names = rtMidiName.substr(0, space);
    const std::size_t colon = names.find(':');
    if (colon != std::string::npos) {
        const std::string client = names.substr(0, colon);
        const std::string port = names.substr(colon + 1);
        // "Synth:Synth in 129:0" becomes "129:0 Synth in", as the port's name already begins with
        // the client's.
        if (kernelClient || port.starts_with(client)) {
            return address + " " + port;
        }
    }
    return address + " " + names;
}

int SequencerClient(const std::string& rtMidiName) {
    const std::size_t space = rtMidiName.rfind(' ');
    if (space == std::string::npos || !IsAddress(rtMidiName.substr(space + 1))) {
        return -1;
    }
    const std::string address = rtMidiName.substr(space + 1);
    int client = -1;
    // A number too large for int leaves client at -1.
    std::from_chars(address.data(), address.data() + address.find(':'), client);
    return client;
}

std::string SequencerFailure(bool portGone, int error) {
    if (portGone) {
        return "No such ALSA sequencer port";
    }
    // A card's port whose raw device another program holds refuses the
    // connection with EAGAIN, though nothing will change by trying again.
    if (error == EAGAIN) {
        error = EBUSY;
    }
    // Zero means no errno was left, and gives empty text.
    return error != 0 ? std::strerror(error) : "";
}

} // namespace varnock
