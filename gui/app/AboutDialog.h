#pragma once

#include <QDialog>

namespace varnock {

// "D_ABOUT": the program's name, platform and version, the version of the
// toolkit it runs on in the static control 100, and its licence.
class AboutDialog : public QDialog {
  public:
    static constexpr const char* kCaption = "About Varnock";
    static constexpr const char* kVersionLine = "version 1.0";
    static constexpr const char* kToolkitLine = "Using Qt Version %1";
    static constexpr const char* kLicenceLine = "Licence: GPL-3.0-or-later";
    static constexpr int kToolkitId = 100;

    explicit AboutDialog(QWidget* parent);
};

} // namespace varnock
