#pragma once

#include <QComboBox>

#include <vector>

#include "core/tone/ToneParameterSet.h"

namespace varnock {

// The choice of a parameter set, as Mutate, Morph and the Hill Climber offer
// it: the sets by name, the chosen one on the cursor.
class ToneSetCombo : public QComboBox {
  public:
    ToneSetCombo(QWidget* parent, std::vector<NamedToneSet> sets, int chosen);

    void SetSets(std::vector<NamedToneSet> sets, int chosen);
    const NamedToneSet& Chosen() const;

  private:
    std::vector<NamedToneSet> sets_;
};

} // namespace varnock
