#pragma once

class QWidget;

namespace varnock::testsupport {

// The editor shows that its area was not read from the instrument, and its
// Refresh button gives the frame the Refresh command.
void CheckUnreadNotice(QWidget& editor, QWidget& frame);

} // namespace varnock::testsupport
