#pragma once

#include <QSettings>
#include <QString>

namespace varnock {

struct ProgramState;

// The [Questions] section of QUILLAN.INI: the questions the user asked not
// to see again. AskBeforeOverwrite=0 stops the question before a store or a
// library load.
class QuestionSettings {
  public:
    static constexpr const char* kAskBeforeOverwrite = "Questions/AskBeforeOverwrite";

    explicit QuestionSettings(const QString& filePath);

    // Puts the stored choice into state and has state write a later "don't ask again" here.
    void Apply(ProgramState& state);

  private:
    QSettings settings_;
};

} // namespace varnock
