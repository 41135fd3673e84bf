#pragma once

#include <QDialog>

#include <functional>

namespace varnock {

// "D_INIT": the box shown while the program reads its settings, opens the
// devices and reads the instrument. It runs its steps once it has been
// painted, so the user sees it before the reading blocks, then closes.
class StartupDialog : public QDialog {
  public:
    static constexpr const char* kText = "Reading synthesizer data...";

    explicit StartupDialog(std::function<void(StartupDialog&)> steps);

    // Escape and the window's close button: the box goes when its steps are done.
    void reject() override {}

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void RunSteps();

    std::function<void(StartupDialog&)> steps_;
    bool started_ = false;
};

} // namespace varnock
