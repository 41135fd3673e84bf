#pragma once

#include <QDialog>
#include <QPoint>

namespace varnock {

class ToneEditHooks;

// "D_STRUCTURE": the 13 structure pictures for one pair of partials. A
// click on a picture applies it through the tone edit window (also when it
// is the structure already set) and closes; any command, "Cancel" included,
// closes without a change. The dialog's top left corner sits at the given
// screen point, unchecked.
class SelectStructureDialog : public QDialog {
    Q_OBJECT

  public:
    SelectStructureDialog(QWidget* parent, ToneEditHooks& window, int pair, QPoint corner);

  private:
    void Chosen(int pair, int structure);

    ToneEditHooks& window_;
};

} // namespace varnock
