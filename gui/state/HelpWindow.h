#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QTextBrowser;
class QUrl;

namespace varnock {

struct ProgramState;

// The help engine: a window of its own on the HTML help document. Every
// topic starts with an anchor named "topic-" and its context number
// (<a name="topic-512">); the contents are "topic-index". The window shows
// one topic at a time and follows links between topics ("#topic-576").
class HelpWindow : public QWidget {
  public:
    static constexpr const char* kCaption = "Varnock Help";
    static constexpr const char* kIndexTopic = "index";
    static constexpr const char* kMissingText = "The help file %1 cannot be read.";

    HelpWindow();

    void ShowContext(const QString& filePath, std::uint32_t context);
    void ShowIndex(const QString& filePath);

    QString CurrentTopic() const { return current_; }
    QString CurrentText() const;

  private:
    void ShowTopic(const QString& filePath, const QString& topic);
    void Follow(const QUrl& link);
    void Back();
    bool Load(const QString& filePath);
    QString TopicHtml(const QString& topic) const;

    QTextBrowser* browser_;
    QString loadedPath_;
    QString document_;
    QString current_;
    QStringList history_;
};

// Help (241) and Index (242) as the frame and the dialogs call them: the
// topic in force, or the contents. Nothing happens without a help window.
void OpenHelp(const ProgramState& state);
void OpenHelpIndex(const ProgramState& state);

// A window of its own (the monitor, the collection, a tool's dialog) names
// its topic, which F1 opens while it is in front; elsewhere F1 opens the
// topic in force.
void SetWindowHelp(QWidget* window, std::uint32_t context);
// The topic F1 opens over window: its own, else the one in force.
void OpenHelpOver(const ProgramState& state, const QWidget* window);

} // namespace varnock
