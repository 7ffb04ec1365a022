// The font choice of a configurable font: the system's dialog with the
// window's title, its colour list and the owner and events held meanwhile;
// Qt's dialog under test flag 469; the logical font read back into a QFont.
#include "frame_support.h"

#include "gdi/s3font.h"
#include "gdi/s3reffont.h"
#include "widget/edit/s3choosefont.h"

#include <platform/commdlg.h>
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "../../../support/testsupport.h"

namespace {

// What the dialog showed while it ran.
struct Seen
{
    std::wstring title;
    QString color;
    QFont font;
    // This and the next default are the opposite of what a run with an owner should record, so a
    // runner that was never called makes the test fail.
    bool ownerEnabled = true;
    bool eventsOn = true;
    bool monospacedOnly = false;
};

// The runner of one test: it looks at the dialog, picks a font and a colour
// (or cancels) and the default comes back at the end.
struct FontRunner
{
    // A null pick means cancel, and a null color leaves the colour list alone. The pointers are
    // copied into the runner but what they point to is not, so the font, the frame and seen must
    // outlive the dialog call.
    FontRunner(s3DocWindow* frame, Seen& seen, const QFont* pick, const char* color)
    {
        // The runner stands in for the user: it is called with the finished dialog, and the code
        // it returns counts as the dialog's result.
        SetDialogRunner([=, &seen](QDialog* dialog) {
            // Saved as the dialog paints itself where WINVYX_SCREENSHOTS names a folder.
            const QString pictures = qEnvironmentVariable("WINVYX_SCREENSHOTS");
            if (!pictures.isEmpty())
                dialog->window()->grab().save(QDir(pictures).filePath(QStringLiteral("fontdialog.native.png")));
            auto* fonts = qobject_cast<QFontDialog*>(dialog);
            wchar_t title[128] = {};
            // Reads the title through the window handle, as a Windows program would see it. The
            // buffer takes 127 characters and the terminating null.
            GetWindowTextW(WindowFromQWidget(dialog), title, 128);
            seen.title = title;
            // The colour list is searched from the dialog's parent, because it sits beside Qt's
            // font dialog rather than inside it. Without a list the recorded colour stays empty.
            auto* colors = dialog->parentWidget()->findChild<QComboBox*>(QStringLiteral("fontColor"));
            seen.color = colors ? colors->currentText() : QString();
            seen.font = fonts->currentFont();
            // Owner and events are read while the dialog runs, as both are restored by the time
            // the caller gets its result.
            seen.ownerEnabled = IsWindowEnabled(reinterpret_cast<HWND>(frame->winId())) != FALSE;
            seen.eventsOn = frame->eventsOn();
            seen.monospacedOnly = fonts->testOption(QFontDialog::MonospacedFonts);
            // Everything above is recorded before the pick changes the dialog, so seen describes
            // the starting state in both the accept and the cancel case.
            if (!pick)
                return int(QDialog::Rejected);
            fonts->setCurrentFont(*pick);
            // The name must match an entry of the list exactly as shown: findText gives -1 for an
            // unknown one, which would clear the selection.
            if (colors && color)
                colors->setCurrentIndex(colors->findText(QString::fromLatin1(color)));
            return int(QDialog::Accepted);
        });
    }
    // The runner holds a reference to the test's local Seen. Removing it here keeps a later dialog
    // from writing into a variable that is gone.
    ~FontRunner() { SetDialogRunner({}); }
};

class ChooseFontTest : public ::testing::Test
{
public:
    void SetUp() override { frame = makeBoundFrame(Look::Native, model); }
    // Just the frame is deleted; the model it was bound to goes with it and must not be deleted a
    // second time.
    void TearDown() override { delete frame; }

    // Created with the fixture object, so it exists before SetUp binds it. GoogleTest builds a new
    // fixture for each test, so no state carries over.
    s3EventModel* model = new s3EventModel;
    s3DocWindow* frame = nullptr;
};

} // namespace

TEST_F(ChooseFontTest, TheSystemsDialogStartsFromTheCurrentFontAndGivesTheChosenFontAndColour)
{
    // No flags are given, which selects the system's dialog; the test with 469 takes the other
    // path.
    TestFlagsScope flags;
    // The current font carries an alias and a colour the list knows by name: (0, 0, 128) is Navy.
    const s3RefFont current(new s3Font(QStringLiteral("DejaVu Sans"), 11, QFont::Normal, false, false, false, false),
                            s3String("font_edit"), QColor(0, 0, 128));
    // Differs from the current font in family, size, weight, slant and underline, so a property
    // that is not carried over shows up below.
    QFont pick(QStringLiteral("DejaVu Serif"), 14, QFont::Bold, true);
    pick.setUnderline(true);
    Seen seen;
    std::unique_ptr<s3RefFont> chosen;
    {
        FontRunner runner(frame, seen, &pick, "Maroon");
        // The false asks for fonts of any pitch. The caller owns the returned object, hence the
        // unique_ptr.
        chosen.reset(s3ChooseFont(model, &current, false, s3String("Schrift der Eingabefelder")));
    }
    EXPECT_EQ(seen.title, L"Schrift der Eingabefelder");
    EXPECT_EQ(seen.color, QStringLiteral("Navy")) << "the list starts at the current colour";
    EXPECT_EQ(seen.font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(seen.font.pointSize(), 11);
    EXPECT_FALSE(seen.font.italic()) << "the dialog shows the font's own style";
    EXPECT_EQ(seen.font.weight(), int(QFont::Normal));
    EXPECT_FALSE(seen.ownerEnabled) << "the window that asked waits for the dialog";
    EXPECT_FALSE(seen.eventsOn) << "and takes no events meanwhile";
    EXPECT_FALSE(seen.monospacedOnly);
    // Both holds have to be released after the dialog closes, or the window would stay dead to the
    // user.
    EXPECT_TRUE(frame->eventsOn());
    EXPECT_TRUE(IsWindowEnabled(reinterpret_cast<HWND>(frame->winId())));

    ASSERT_NE(chosen, nullptr);
    // The current font was known as font_edit, but a freshly chosen one stands for itself and must
    // not keep that alias.
    EXPECT_TRUE(chosen->aliasName().isEmpty());
    EXPECT_EQ(chosen->color(), QColor(128, 0, 0));
    const QFont font = *chosen->font();
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_EQ(font.weight(), int(QFont::Bold));
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
}

TEST_F(ChooseFontTest, WithoutACurrentFontTheDialogStartsBlackAndACancelGivesNothing)
{
    TestFlagsScope flags;
    Seen seen;
    {
        FontRunner runner(frame, seen, nullptr, nullptr);
        // A cancel comes back as null, which is how a caller tells it from choosing the same font
        // again.
        EXPECT_EQ(s3ChooseFont(model, nullptr, true, s3String()), nullptr);
    }
    EXPECT_EQ(seen.color, QStringLiteral("Black"));
    EXPECT_EQ(seen.font.pointSize(), QFont().pointSize()) << "the default font";
    EXPECT_TRUE(seen.monospacedOnly) << "a fixed font lists fixed fonts only";
    EXPECT_EQ(seen.title, L"Font") << "without a title the dialog keeps its own";
    EXPECT_TRUE(frame->eventsOn());

    // Without a controller there is no owner and nothing to stop.
    const QFont pick(QStringLiteral("DejaVu Sans Mono"), 10);
    // The pick comes without a colour, so the list stays at its starting entry and the result
    // below is black.
    FontRunner runner(frame, seen, &pick, nullptr);
    std::unique_ptr<s3RefFont> chosen(s3ChooseFont(nullptr, nullptr, true, s3String()));
    ASSERT_NE(chosen, nullptr);
    // The same Seen is used again, so this value was overwritten by the second run. With no
    // controller passed, the frame stays enabled.
    EXPECT_TRUE(seen.ownerEnabled);
    EXPECT_EQ(chosen->color(), QColor(Qt::black));
    EXPECT_EQ(chosen->font()->family(), QStringLiteral("DejaVu Sans Mono"));
}

TEST_F(ChooseFontTest, UnderFlag469QtsDialogChoosesAndTheColourStays)
{
    TestFlagsScope flags({469});
    const s3RefFont current(new s3Font(QStringLiteral("DejaVu Sans"), 11, QFont::Normal, false, false, false, false),
                            s3String("font_edit"), QColor(0, 128, 0));
    bool monospacedOnly = false;
    bool eventsOn = true;
    // s3ChooseFont blocks until the dialog closes, so the lambda is queued beforehand and runs
    // inside the dialog's own event loop. That also keeps the locals it captures by reference
    // alive.
    QTimer::singleShot(0, [&] {
        // The timer can fire before the dialog has become the active modal widget, so the lambda
        // waits for it.
        waitFor([] { return qobject_cast<QFontDialog*>(QApplication::activeModalWidget()) != nullptr; });
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        monospacedOnly = dialog->testOption(QFontDialog::MonospacedFonts);
        eventsOn = frame->eventsOn();
        dialog->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
        // Ends the modal loop, which lets the blocked call below return its result.
        dialog->accept();
    });
    std::unique_ptr<s3RefFont> chosen(s3ChooseFont(model, &current, true, s3String("Editor")));
    EXPECT_TRUE(monospacedOnly);
    EXPECT_FALSE(eventsOn);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->font()->family(), QStringLiteral("DejaVu Sans Mono"));
    // Qt's dialog offers no colour, so the current font's colour is passed on unchanged.
    EXPECT_EQ(chosen->color(), QColor(0, 128, 0));
}

TEST(FontFromLogFont, WeightSlantPitchAndLinesComeBack)
{
    struct Case
    {
        const char* name;
        // The fields up to pitch go into the logical font; the last two are what the QFont must
        // then report.
        LONG weight;
        BYTE italic, underline, strikeOut, pitch;
        int qtWeight;
        bool fixed;
    };
    const Case cases[] = {
        {"bold italic underlined", 700, 1, 1, 0, VARIABLE_PITCH, QFont::Bold, false},
        {"normal fixed struck out", 400, 0, 0, 1, FIXED_PITCH | FF_MODERN, QFont::Normal, true},
        {"light", 300, 0, 0, 0, DEFAULT_PITCH, QFont::Light, false},
    };
    for (const Case& c : cases) {
        // The cases share the same assertion lines, so the trace names the one that failed.
        SCOPED_TRACE(c.name);
        // Zeroed anew in each round, so nothing is left over from the case before.
        LOGFONTW lf{};
        // The logical font stores a height in pixels, not points. At 96 dots per inch 12 points
        // are 16 pixels, and the conversion back has to arrive at exactly 12.
        lf.lfHeight = s3PixelHeightFromPointSize(12);
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic;
        lf.lfUnderline = c.underline;
        lf.lfStrikeOut = c.strikeOut;
        lf.lfPitchAndFamily = c.pitch;
        // lfFaceName has room for 32 characters including the null, and this name needs 12.
        wcscpy(lf.lfFaceName, L"DejaVu Sans");
        const QFont font = s3FontFromLogFont(lf);
        EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(font.pointSize(), 12);
        EXPECT_EQ(font.weight(), c.qtWeight);
        // The logical font keeps its switches as bytes, so they are turned into bool before the
        // comparison.
        EXPECT_EQ(font.italic(), c.italic != 0);
        EXPECT_EQ(font.underline(), c.underline != 0);
        EXPECT_EQ(font.strikeOut(), c.strikeOut != 0);
        EXPECT_EQ(font.fixedPitch(), c.fixed);
    }
}
