/*
 * Drives the main frame through its editors, tool windows, dialogs and menus, looking for controls
 * without a spoken name of their own and for mnemonics that are missing or used twice. The checks
 * do not assert: they return fault texts, which a test function gathers window after window,
 * prints, and then requires to be an empty list. They read a window in its present state, so the
 * editor, tool or instrument mode has to be brought up first. A modal dialog is read from a
 * callback that is set up before the command or click that opens it, and that callback also closes
 * it.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "core/synth/ToneRecord.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/controls/ToneButton.h"
#include "gui/state/CommandIds.h"
#include "gui/state/HelpWindow.h"
#include "gui/toneedit/StructureControl.h"
#include "gui/toneedit/WaveOrPcmButton.h"
#include "gui/tools/BankWindow.h"
#include "gui/tools/CollectionWindow.h"
#include "gui/tools/MonitorWindow.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

using WindowCheck = std::function<QStringList(QWidget*)>;

// Class, object name and caption, to find the widget again from a fault line. A widget that is
// neither a button nor a label gets an empty caption, so its object name has to identify it.
QString Describe(const QWidget* widget) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
    }
    return QStringLiteral("%1 '%2' \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

// A drop-down list's name is its choice: what it chooses is said by the label
// it has as its buddy, or by a name of its own.
QString SpokenName(QWidget* widget) {
    // A widget without an accessible interface yields an empty name, which Unnamed then reports
    // like a missing one.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face) {
        return {};
    }
    if (!qobject_cast<const QComboBox*>(widget)) {
        return face->text(QAccessible::Name).trimmed();
    }
    // Both sources are joined, so either one is enough. The current choice is left out on purpose:
    // counted as the name, it would hide a list that has no label, and two lists set to the same
    // value would look like duplicates.
    QString name = widget->accessibleName();
    for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
        name += label->text(QAccessible::Name);
    }
    return name.trimmed();
}

// What a screen reader would have nothing to say for: a control the keyboard
// reaches, or a mouse-only one that acts, without a name, or with one another
// control of the window has too.
QStringList Unnamed(QWidget* window) {
    QStringList unnamed;
    QMap<QString, QString> named;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // The structure control is let in by type, because a test on the focus policy alone would
        // pass over it when it takes no keyboard focus.
        const bool acts = widget->focusPolicy() != Qt::NoFocus ||
                          qobject_cast<StructureControl*>(widget) != nullptr;
        // A spin box's or combo box's own line edit: the box speaks for it.
        const QWidget* parent = widget->parentWidget();
        const bool inner =
            parent && (parent->focusProxy() == widget || widget->focusProxy() == parent);
        // findChildren also descends into windows owned by this one, so the window() test leaves
        // their controls to a check of their own. isVisibleTo drops what is hidden inside the
        // window, such as controls of a page not in use.
        if (widget->window() != window || !widget->isVisibleTo(window) || !acts || inner) {
            continue;
        }
        const QString name = SpokenName(widget);
        if (name.isEmpty()) {
            unnamed << Describe(widget);
        } else if (named.contains(name)) {
            // The first holder stays in the map, so with three controls of one name the second and
            // the third are both reported against the first.
            unnamed << Describe(widget) + ", named as " + named[name];
        } else {
            named.insert(name, Describe(widget));
        }
    }
    return unnamed;
}

QChar Mnemonic(const QString& text) {
    // A doubled ampersand is a literal one, so the search skips both characters. In "A && &B" the
    // first hit is at 2 and is followed by another ampersand; the search resumes at 4, hits at 5
    // and gives 'b'. An ampersand at the very end has nothing after it and ends the loop.
    for (qsizetype i = text.indexOf('&'); i >= 0 && i + 1 < text.size();
         i = text.indexOf('&', i + 2)) {
        if (text[i + 1] != '&') {
            // Lower case, so that "&S" and "&s" count as the same key.
            return text[i + 1].toLower();
        }
    }
    return {};
}

// Texts the instrument's documented menus and dialogs give as they are, with
// no mnemonic or sharing one: kept byte for byte.
// Its first partial a PCM wave.
constexpr std::uint8_t kFirstPcmStructure = 2;

// Ampersands are part of the match: "Upper" and "&Upper" are separate entries, and adding or
// dropping a mnemonic in the program takes a text off the list.
const QStringList kGivenTexts = {"Help\tF1",
                                 "Index",
                                 "Upper",
                                 "Lower",
                                 "Partial 1",
                                 "Partial 2",
                                 "Partial 3",
                                 "Partial 4",
                                 "&Select Tone...",
                                 "&Select Timbre...",
                                 "&Setup...",
                                 "&Library",
                                 "&Upper",
                                 "&Lower",
                                 "1",
                                 "2",
                                 "3",
                                 "4",
                                 "5",
                                 "6",
                                 "7",
                                 "8",
                                 "OK",
                                 "Cancel",
                                 "Change...",
                                 "MIDI In",
                                 "MIDI Out",
                                 "Sys Ex Channel",
                                 "Audio:"};

bool Given(const QString& text) {
    // The second lookup cuts the text at its tab, so an entry written without a shortcut also
    // covers the item with one. An entry that contains a tab, like "Help\tF1", matches only as a
    // whole.
    return kGivenTexts.contains(text) || kGivenTexts.contains(text.section('\t', 0, 0));
}

// Items without a mnemonic, and mnemonics two items share, in menu and its sub-menus.
QStringList MenuFaults(const QString& where, const QList<QAction*>& actions) {
    QStringList faults;
    // Keys are collected per menu. The recursion below starts with an empty map, so a sub-menu may
    // reuse a key of its parent.
    QMap<QChar, QString> taken;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) {
            continue;
        }
        const QString text = action->text();
        const QChar key = Mnemonic(text);
        // A clash is excused only if both texts are on the given list; one given text does not
        // excuse a new item that takes its key.
        if (key.isNull() && !Given(text)) {
            faults << where + ": no mnemonic in \"" + text + '"';
        } else if (!key.isNull() && taken.contains(key) && !(Given(text) && Given(taken[key]))) {
            faults << where + ": \"" + text + "\" shares its key with \"" + taken[key] + '"';
        }
        if (!key.isNull()) {
            // This replaces an earlier text with the same key. No clash is lost by it: as long as
            // none has been reported for a key, texts that share it are all given ones, so
            // comparing with the latest is enough.
            taken.insert(key, text);
        }
        if (QMenu* sub = action->menu()) {
            faults << MenuFaults(where + " > " + text, sub->actions());
        }
    }
    return faults;
}

// The same for a window's buttons, boxes and labels that lend their key to a
// control, and its menu bar's titles. A text the window repeats (a column of a
// grid of boxes) is reached from its row and needs no key of its own.
QStringList DialogFaults(QWidget* window) {
    QStringList faults;
    QMap<QChar, QString> taken;
    // The menu titles go in first, since their keys work in the same window as those of the
    // controls. A title without a mnemonic lands under the null key, which the lookups below never
    // ask for.
    if (auto* frame = qobject_cast<QMainWindow*>(window)) {
        for (QAction* title : frame->menuBar()->actions()) {
            taken.insert(Mnemonic(title->text()), title->text());
        }
    }
    QMap<QString, int> repeats;
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        ++repeats[button->text()];
    }
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisibleTo(window)) {
            continue;
        }
        QString text;
        bool needsKey = false;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A button named apart from its caption shows a value there.
            text = button->text();
            // A caption found on eight buttons has a count of 8 and needs no key. If it carries a
            // mnemonic all the same, the clash test below still applies, as that does not look at
            // needsKey.
            needsKey = !text.isEmpty() && button->focusPolicy() != Qt::NoFocus &&
                       repeats[text] == 1 && button->accessibleName().isEmpty();
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) {
            text = label->text();
            needsKey = true;
        } else if (auto* group = qobject_cast<QGroupBox*>(widget); group && group->isCheckable()) {
            text = group->title();
            needsKey = true;
        }
        const QChar key = Mnemonic(text);
        if (needsKey && key.isNull() && !Given(text)) {
            faults << window->windowTitle() + ": no mnemonic in " + Describe(widget);
        } else if (!key.isNull() && taken.contains(key) && !(Given(text) && Given(taken[key]))) {
            faults << window->windowTitle() + ": " + Describe(widget) + " shares its key with \"" +
                          taken[key] + '"';
        }
        if (!key.isNull()) {
            taken.insert(key, text);
        }
    }
    return faults;
}

QStringList WindowFaults(QWidget* window) {
    QStringList faults;
    for (const QString& control : Unnamed(window)) {
        faults << window->windowTitle() + ": no name for " + control;
    }
    return faults << DialogFaults(window);
}

// Gives null when no such window is up, so a caller has to test the result before using it.
template <typename T> T* Shown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = dynamic_cast<T*>(widget); found && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

// Runs command and checks the modal dialog it opens before closing it.
QStringList DialogOf(MainFrame& frame, int command) {
    // This text stands until the callback replaces it, so a command that opens nothing counts as a
    // fault instead of passing unnoticed.
    QStringList faults{QStringLiteral("command %1 opened no dialog").arg(command)};
    WhenShown<QDialog>(
        [&](QDialog* dialog) {
            // Lets the event loop run for a moment, so that work the dialog has posted to it can
            // be done before the controls are read.
            QTest::qWait(20);
            faults = WindowFaults(dialog);
            // Without this a modal dialog would stay open and the call that opened it would not
            // return.
            dialog->reject();
        },
        &frame);
    frame.Command(command);
    return faults;
}

// The same for a dialog a control of the editor opens.
QStringList DialogOfClick(MainFrame& frame, QWidget* control) {
    // The control must exist: Describe reads it here, before the click.
    QStringList faults{"no dialog from " + Describe(control)};
    WhenShown<QDialog>(
        [&](QDialog* dialog) {
            faults = WindowFaults(dialog);
            dialog->reject();
        },
        &frame);
    QTest::mouseClick(control, Qt::LeftButton);
    return faults;
}

// One line each: a list of them outgrows a failure message.
void Report(const QStringList& faults) {
    for (const QString& fault : faults) {
        // The faults contain quotation marks, which the stream would otherwise escape and wrap in
        // another pair.
        qWarning().noquote() << fault;
    }
}

} // namespace

// The program's windows as a keyboard and a screen reader meet them.
class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test function, and so before its rig is made. The folder is one for the
    // whole test object and is not emptied in between.
    void init() { qputenv("VARNOCK_DATA_DIR", data_.path().toUtf8()); }
    void cleanup() { qunsetenv("VARNOCK_DATA_DIR"); }

    void EveryControlOfEveryWindowHasAName() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        QStringList faults;
        for (const int editor : {CommandId::kSystem, CommandId::kTimbre, CommandId::kToneEdit}) {
            frame.Command(editor);
            faults << WindowFaults(&frame);
        }
        frame.Command(CommandId::kMidiMonitor);
        frame.Command(CommandId::kCollection);
        frame.Command(CommandId::kVirtualPanel);
        QList<QWidget*> tools{Shown<MonitorWindow>(), Shown<CollectionWindow>(),
                              Shown<VirtualFrontPanel>()};
        // Has to come before the next line, which uses the collection window without a test of its
        // own; on failure QVERIFY leaves the function.
        QVERIFY(!tools.contains(nullptr));
        BankWindow& bank = Shown<CollectionWindow>()->BankEditor();
        bank.show();
        tools << &bank;
        for (QWidget* tool : tools) {
            faults << WindowFaults(tool);
        }
        // The mode is switched before the patch editor is asked for, which is why that editor is
        // not in the loop above.
        rig.SetInstrumentMode(SynthMode::Performance);
        frame.Command(CommandId::kPatch);
        faults << WindowFaults(&frame);
        HelpWindow help;
        help.show();
        faults << WindowFaults(&help);
        Report(faults);
        QVERIFY(faults.isEmpty());
    }

    void EveryDialogNamesItsControlsAndKeepsItsKeysApart() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        QStringList faults;
        for (const int command : {CommandId::kOpenLibrary, CommandId::kSaveLibrary,
                                  CommandId::kSelectTone, CommandId::kSelectTimbre,
                                  CommandId::kSetup, CommandId::kAbout, CommandId::kHistory}) {
            faults << DialogOf(frame, command);
        }
        faults << DialogOf(frame, CommandId::kSaveTimbre);
        // The commands that follow are given with the tone editor open, and the two clicks after
        // them need controls found inside it.
        frame.Command(CommandId::kToneEdit);
        for (const int command : {CommandId::kSaveTone, CommandId::kMorph, CommandId::kHillClimber,
                                  CommandId::kMutateOptions}) {
            faults << DialogOf(frame, command);
        }
        faults << DialogOfClick(frame, frame.Editor()->findChild<StructureControl*>("301"));
        // A PCM partial's wave button chooses its wave.
        rig.session->memory.toneTemps[0][kToneStructure12] = kFirstPcmStructure;
        // The structure byte was written straight into the session's memory, so the editor is told
        // to read it again before the button is clicked.
        frame.Editor()->RefreshAll();
        faults << DialogOfClick(frame, frame.Editor()->findChild<WaveOrPcmButton*>("1101"));
        rig.SetInstrumentMode(SynthMode::Performance);
        frame.Command(CommandId::kPatch);
        // Tone selection is tried a second time here, now from the patch editor in performance
        // mode.
        for (const int command : {CommandId::kStorePatch, CommandId::kSelectTone}) {
            faults << DialogOf(frame, command);
        }
        faults << DialogOfClick(frame, frame.Editor()->findChild<QPushButton*>("1"));
        Report(faults);
        QVERIFY(faults.isEmpty());
    }

    void EveryMenuKeepsItsKeysApart() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        QStringList faults = MenuFaults("System", frame.menuBar()->actions());
        // The menu bar is read again after the change of editor, so that items belonging to the
        // tone editor are covered too.
        frame.Command(CommandId::kToneEdit);
        faults << MenuFaults("Tone edit", frame.menuBar()->actions());
        auto* toneButton = rig.Frame().findChild<ToneButton*>();
        frame.Command(CommandId::kSystem);
        toneButton = frame.Editor()->findChild<ToneButton*>();
        QVERIFY(toneButton);
        // The popup's actions are read without showing it, so no event loop has to be left again.
        faults << MenuFaults("tone button", toneButton->MakePopupMenu()->actions());
        Report(faults);
        QVERIFY(faults.isEmpty());
    }

  private:
    QTemporaryDir data_;
};

// Widgets need the QApplication this main creates. The include after it brings in the meta-object
// code, as the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
