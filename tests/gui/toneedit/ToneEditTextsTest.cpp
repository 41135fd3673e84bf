// Every text the Tone edit window can show fits the control that shows it,
// in the font in use. ctest runs this at 100 % and at 200 % screen scale.

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include "core/synth/ToneRecord.h"
#include "core/tone/PartialClipboard.h"
#include "core/tone/ToneParameterTable.h"
#include "gui/controls/EnvModeButton.h"
#include "gui/controls/ValueStatic.h"
#include "gui/toneedit/ToneEditWindow.h"
#include "gui/toneedit/WaveOrPcmButton.h"
#include "gui/widgets/DialogUnits.h"
#include "tests/support/gui/EditorRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Entries 0 to 43 of the parameter table have one label and one display each, which show the
// current partial. Entries from 44 on have a label and a display in each of the four partial
// blocks.
constexpr int kUpperCount = 44;
constexpr int kPcmStructure = 12; // both partials of the pair play PCM waves
constexpr int kWaveCount = 256;
constexpr int kLargestByte = 127; // a data byte has seven bits, whatever the range

// Controls carry their numeric id as object name. The result is null when no control has that id
// or when it is not of type T.
template <typename T = QWidget> T* Control(QWidget& window, int id) {
    return window.findChild<T*>(QString::number(id));
}

QString TextOf(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

// Empty when the control shows its text whole, else what went wrong.
QString Misfit(const QWidget* control) {
    // The size hint is what the control asks for with its present text and font; a control of
    // exactly that size counts as fitting.
    const QSize needed = control->sizeHint();
    if (needed.width() <= control->width() && needed.height() <= control->height()) {
        return {};
    }
    return QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
        .arg(control->objectName(), TextOf(control))
        .arg(needed.width())
        .arg(needed.height())
        .arg(control->width())
        .arg(control->height());
}

// Misfits are gathered rather than failed one by one, so a single run lists every text that is too
// large for its control.
void Collect(QStringList& misfits, const QWidget* control) {
    if (const QString misfit = Misfit(control); !misfit.isEmpty()) {
        misfits << misfit;
    }
}

// Entry 43 gives 1244, entry 44 gives 2101 and entry 45 gives 2102. For the lower entries this is
// the label in partial 1's block.
int LabelId(int entry) {
    return entry < kUpperCount ? 1201 + entry : 2101 + entry - kUpperCount;
}

// The displays that show entry, for partial 1 in the upper grid.
std::vector<int> DisplaysOf(int entry) {
    // The four displays beside the sliders show the selected entry, one partial each, so they
    // belong to any entry once it has been selected.
    std::vector<int> ids{801, 802, 803, 804};
    if (entry < kUpperCount) {
        ids.push_back(1401 + entry);
    } else {
        // Entry 45 gives 3102, 3202, 3302 and 3402, one display in each partial's block.
        for (int p = 0; p < 4; ++p) {
            ids.push_back(3101 + 100 * p + entry - kUpperCount);
        }
    }
    return ids;
}

// The application font for the life of the scope.
struct FontScope {
    // The old font is saved in the initialiser list, before the body replaces it. The destructor
    // puts it back even when a failed check leaves the test early, so the next row starts from the
    // application's own font.
    explicit FontScope(const QFont& font) : restore(QApplication::font()) {
        QApplication::setFont(font);
    }
    ~FontScope() { QApplication::setFont(restore); }
    QFont restore;
};

// The window on the virtual D-10's factory tones, in font.
struct Window {
    explicit Window(const QFont& font) : fontScope(font) {}

    // The order of the members matters. The font must be set before the rig and the window are
    // built, and the window before what it refers to is destroyed must be gone; members are built
    // from top to bottom and destroyed in reverse.
    FontScope fontScope;
    EditorRig rig;
    PartialClipboard clipboard;
    std::unique_ptr<ToneEditWindow> window =
        std::make_unique<ToneEditWindow>(&rig.frame, rig.memory, rig.link, rig.state, clipboard, 0);
    ToneRecord& tone = rig.memory.toneTemps[0];
};

// Qt Test runs a test function once for each row of its _data function, so the tests that use
// these rows are repeated with three fonts.
void AddFontRows() {
    QTest::addColumn<QFont>("font");
    QTest::newRow("application font") << QApplication::font();
    QTest::newRow("serif") << QFont(QStringLiteral("DejaVu Serif"), 10);
    QTest::newRow("large") << QFont(QApplication::font().family(), 14);
}

} // namespace

class ToneEditTextsTest : public QObject {
    Q_OBJECT

  private slots:
    void EveryValueOfEveryParameterFitsItsDisplays_data() { AddFontRows(); }
    void EveryValueOfEveryParameterFitsItsDisplays();
    void StoredBytesAboveTheRangeShowWhole_data();
    void StoredBytesAboveTheRangeShowWhole();
    void NamesRangesLabelsAndCaptionsFit_data() { AddFontRows(); }
    void NamesRangesLabelsAndCaptionsFit();
    void TextControlsKeepApartAndInsideTheirFrames_data() { AddFontRows(); }
    void TextControlsKeepApartAndInsideTheirFrames();
};

void ToneEditTextsTest::EveryValueOfEveryParameterFitsItsDisplays() {
    QFETCH(QFont, font);
    Window w(font);
    QStringList misfits;
    for (int e = 0; e < kToneParameterCount; ++e) {
        const ToneParameter& entry = ToneParameterTable()[e];
        w.window->SelectParameter(LabelId(e));
        // The bytes run past the range of most parameters on purpose, because a stored byte may
        // hold any value up to 127 and its text must fit too.
        for (int b = 0; b <= kLargestByte; ++b) {
            for (int p = 0; p < 4; ++p) {
                // The byte goes straight into the record, behind the window's back, so each
                // display is refreshed by hand below. All four partials get it, since the displays
                // read different ones.
                Partial(w.tone, p)[entry.offset] = static_cast<std::uint8_t>(b);
            }
            for (int id : DisplaysOf(e)) {
                auto* display = Control<ValueStatic>(*w.window, id);
                QVERIFY2(display, qPrintable(QString::number(id)));
                display->Refresh();
                // The text is compared before the size is judged; otherwise a display that had
                // kept an old, shorter text would pass as fitting.
                QCOMPARE(TextOf(display),
                         QString::fromStdString(FormatParameter(entry, std::uint8_t(b))));
                Collect(misfits, display);
            }
        }
    }
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join('\n')));
}

void ToneEditTextsTest::NamesRangesLabelsAndCaptionsFit() {
    QFETCH(QFont, font);
    Window w(font);
    ToneEditWindow& window = *w.window;
    QStringList misfits;
    for (int e = 0; e < kToneParameterCount; ++e) {
        window.SelectParameter(LabelId(e));
        const std::string_view name = ToneParameterTable()[e].name;
        // A string_view need not end in a zero byte, so its length is handed over with it.
        QCOMPARE(TextOf(Control(window, 501)), QString::fromLatin1(name.data(), name.size()));
        Collect(misfits, Control(window, 501));
        Collect(misfits, Control(window, 502));
        Collect(misfits, Control(window, LabelId(e)));
    }
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < kToneParameterCount - kUpperCount; ++k) {
            Collect(misfits, Control(window, 2101 + 100 * p + k));
        }
        // The current partial's title is longer, "< 1 >" instead of "1", so all four titles are
        // measured again for each choice of partial.
        window.SelectPartial(p);
        for (int title = 401; title <= 404; ++title) {
            Collect(misfits, Control(window, title));
        }
        Collect(misfits, Control(window, 601 + p));
    }
    for (std::uint8_t mode : {0, 1}) {
        w.tone[kToneEnvMode] = mode;
        Control<EnvModeButton>(window, 101)->Refresh();
        Collect(misfits, Control(window, 101));
    }
    // With structure 0 the button of partial 1 names one of two waveforms; with the PCM structure
    // it names one of 256 waves.
    for (int structure : {0, kPcmStructure}) {
        w.tone[kToneStructure12] = static_cast<std::uint8_t>(structure);
        const int waves = structure == kPcmStructure ? kWaveCount : 2;
        for (int wave = 0; wave < waves; ++wave) {
            // Waves from 128 on are marked by 2 in the waveform byte, and the wave byte holds the
            // number within its bank. Wave 200 is stored as 2 and 72; wave 5 as 1 and 5.
            Partial(w.tone, 0)[kPartialWaveform] = std::uint8_t(wave < 128 ? wave & 1 : 2);
            Partial(w.tone, 0)[kPartialPcmWave] = std::uint8_t(wave % 128);
            auto* button = Control<WaveOrPcmButton>(window, 1101);
            button->Refresh();
            Collect(misfits, button);
        }
    }
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join('\n')));
}

// A foreign library may hold any seven-bit byte; the grid shows it as it is,
// the slider's thumb stays at the end of its range.
void ToneEditTextsTest::StoredBytesAboveTheRangeShowWhole_data() {
    // entry is an index into the parameter table. Some displays shift the stored byte: Pitch Fine
    // shows 50 less, so 127 reads 77, and Bias Level 12 less, so 127 reads 115. Pitch Bender has
    // no text for 2 and shows a question mark.
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("P-Env Time Key Follow 10") << 10 << 10 << "10";
    QTest::newRow("P-Env Velo Sens 127") << 9 << 127 << "127";
    QTest::newRow("TVA-Env Time Key Follow 10") << 19 << 10 << "10";
    QTest::newRow("TVA-Env Time Velo Follow 99") << 20 << 99 << "99";
    QTest::newRow("TVA Bias Level 1 127") << 16 << 127 << "115";
    QTest::newRow("TVF Resonance 127") << 29 << 127 << "127";
    QTest::newRow("TVF-Env Depth Key Follow 10") << 35 << 10 << "10";
    QTest::newRow("TVF-Env Time Key Follow 10") << 43 << 10 << "10";
    QTest::newRow("WG Pitch Fine 127") << 45 << 127 << "77";
    QTest::newRow("WG Pitch Bender 2") << 50 << 2 << "?";
}

void ToneEditTextsTest::StoredBytesAboveTheRangeShowWhole() {
    QFETCH(int, entry);
    QFETCH(int, stored);
    QFETCH(QString, text);
    Window w(QApplication::font());
    const ToneParameter& parameter = ToneParameterTable()[entry];
    // The window already exists when the byte is written, so RefreshAll must come before the
    // displays are read.
    Partial(w.tone, 0)[parameter.offset] = static_cast<std::uint8_t>(stored);
    w.window->RefreshAll();
    w.window->SelectParameter(LabelId(entry));
    const int grid = entry < kUpperCount ? 1401 + entry : 3101 + entry - kUpperCount;
    for (int id : {grid, 801}) {
        auto* display = Control<ValueStatic>(*w.window, id);
        QCOMPARE(display->text(), text);
        QVERIFY2(Misfit(display).isEmpty(), qPrintable(Misfit(display)));
    }
    // The scroll bar counts from 0, so its end is the span of the range and not the parameter's
    // maximum. The next check makes sure that stopping the thumb there did not write the smaller
    // value back into the tone.
    QCOMPARE(Control<QScrollBar>(*w.window, 701)->value(), parameter.maximum - parameter.minimum);
    QCOMPARE(Partial(w.tone, 0)[parameter.offset], stored);
}

// Sized from their texts, controls must still keep apart and inside the
// partial's frame.
void ToneEditTextsTest::TextControlsKeepApartAndInsideTheirFrames() {
    QFETCH(QFont, font);
    Window w(font);
    ToneEditWindow& window = *w.window;
    QList<QWidget*> controls;
    // Group boxes enclose other controls by design and would count as touching them. isHidden asks
    // only whether a control was itself hidden, whereas isVisible is also false while the window
    // has not been shown.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QGroupBox*>(child) && !child->isHidden()) {
            controls << child;
        }
    }
    QStringList faults;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        if (!window.rect().contains(controls[i]->geometry())) {
            faults << controls[i]->objectName() + " leaves the window";
        }
        // Starting at i + 1 compares each pair once. Widening only the first of the two is enough
        // to demand the gap on either side.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            // A pixel at least between texts side by side, or they read as one;
            // lines of text may stack, their height holds the room.
            const QRect margin = controls[i]->geometry().adjusted(-1, 0, 1, 0);
            if (margin.intersects(controls[j]->geometry())) {
                faults << QStringLiteral("%1 \"%2\" touches %3 \"%4\"")
                              .arg(controls[i]->objectName(), TextOf(controls[i]),
                                   controls[j]->objectName(), TextOf(controls[j]));
            }
        }
    }
    const DialogUnits du(&window);
    for (int p = 0; p < 4; ++p) {
        // The frames are laid out in dialog units: they start at 6, 106, 206 and 306 and are 92
        // wide, which leaves 8 units between neighbours.
        const QRect frame = du.Rect(6 + 100 * p, 232, 92, 58);
        for (int k = 0; k < kToneParameterCount - kUpperCount; ++k) {
            for (int id : {2101 + 100 * p + k, 3101 + 100 * p + k}) {
                if (!frame.contains(Control(window, id)->geometry())) {
                    faults << QStringLiteral("%1 leaves partial %2's frame").arg(id).arg(p + 1);
                }
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_MAIN(ToneEditTextsTest)
#include "ToneEditTextsTest.moc"
