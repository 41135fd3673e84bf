#pragma once

namespace varnock {

// The system the program runs on, as the start-up box and About name it.
#if defined(Q_OS_WIN) || defined(_WIN32)
constexpr const char* kStartupCaption = "Varnock for Windows";
constexpr const char* kAboutPlatformLine = "VARNOCK FOR WINDOWS";
#elif defined(__APPLE__)
constexpr const char* kStartupCaption = "Varnock for macOS";
constexpr const char* kAboutPlatformLine = "VARNOCK FOR MACOS";
#else
constexpr const char* kStartupCaption = "Varnock for Linux";
constexpr const char* kAboutPlatformLine = "VARNOCK FOR LINUX";
#endif

constexpr const char* kLogoResource = ":/varnock/logo.png";

} // namespace varnock
