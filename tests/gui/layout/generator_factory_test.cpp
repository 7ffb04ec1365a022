// The dialog factory: a layout that fails anywhere leaves no window and a
// pending error text "line L, column C: what" on its model, and with option 1
// the model ends with the text shown; the other options and the sources.
#include "frame_support.h"
#include "generator_support.h"

#include "dialog/simpleeventmodel.h"
#include "frame/s3modalityhelper.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3layoutmakers.h"
#include "widget/s3windowfunctions.h"

#include <core/s3localconfig.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTemporaryDir>

namespace {

// A maker that refuses its element, as a family's maker does for an attribute
// its look cannot honour.
s3IWidget* refusingMaker(const s3LayoutElement& e, s3BuildContext& ctx)
{
    ctx.fail(e, QStringLiteral("group lines refused here"));
    return nullptr;
}

// A layout file in the folder; empty when it cannot be written.
QString layoutFile(const QTemporaryDir& dir, const char* name, const char* text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    // The number of bytes written is compared with the length of the text, so a short write also
    // gives the empty path. The file closes when the function returns, before a factory opens it.
    return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(qstrlen(text)) ? path : QString();
}

// Counts top-level document windows, hidden ones included, since the factory does not show what it
// builds. The tests compare the number before and after a failed layout.
int documentWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (s3IWidget::toDocWindow(s3IWidgetOf(w)))
            ++n;
    return n;
}

// Sets up state that is global to the process: the test flags, the trace callback and the
// registered makers. TearDown has to take all of it back, or the next test would start with the
// wrong look or a foreign maker.
class GeneratorFactory : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        // The factory takes no look as an argument; the test flag decides it. The number is kept
        // so that TearDown removes the same flag.
        m_lookFlag = GetParam() == Look::Native ? 492 : 491;
        glob::testFlags()->insert(m_lookFlag);
        glob::testFlags()->insert(199); // the critical box of an ended model goes to the trace
        // The text is static and outlives each test, so it is emptied before the callback starts
        // to add to it.
        s_traced.clear();
        s3TestausProxy::instance()->setCallback([](const s3String& piece, bool) { s_traced += piece; });
    }
    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        glob::testFlags()->remove(199);
        glob::testFlags()->remove(m_lookFlag);
        // Two null makers drop a registration made by a test, so the GROUPLINE in kGood builds
        // again in the tests that follow.
        s3RegisterLayoutMakers(s3LayoutKind::GroupLine, nullptr, nullptr);
        // Runs the pending deferred deletes now; otherwise windows of this test could still be
        // counted in the next one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int m_lookFlag = 0;
    // Static because the callback lambda captures nothing and has no fixture object to write to.
    static QString s_traced;
};
QString GeneratorFactory::s_traced;

// The group line must stay on the third line at column 1: several expected error texts name that
// position. The two variables become the window's title and the text of "s".
const char* const kGood = "DIALOG NAME \"d\" TEXT \"${1}\" GRID_LAYOUT 1;\n"
                          "STATIC NAME \"s\" TEXT \"${2}\";\n"
                          "GROUPLINE TEXT \"Gruppe\";\n"
                          "END\n";

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, GeneratorFactory, ::testing::Values(Look::Qt, Look::Native), lookParamName);

// Runs every kind of failure twice, without and with option 1. Without it the model survives and
// carries the error text; with it the model is gone and the text has been shown.
TEST_P(GeneratorFactory, AFailedLayoutLeavesNoWindowAndItsErrorOnTheModel)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("fehlt.lay"));
    // The sources fail at different stages: while parsing, in a maker, when opening the file, and
    // for want of a window. A position leads the text except for the missing file, whose path
    // comes first; a source name is put before the position.
    const struct
    {
        const char* name;
        QString source;
        bool refuseGroupLines;
        const char* sourceName;
        QString expected; // the start of the pending text
    } cases[] = {
        {"parse error", QStringLiteral("DIALOG NAME \"d\";\nSTATIC TEXT \"a\";\nWIDGET;\nEND\n"), false, "",
         QStringLiteral("line 3, column 1: ")},
        {"parse error with a source name", QStringLiteral("DIALOG NAME \"d\";\nEND\nEND\n"), false, "w32lay/x.lay",
         QStringLiteral("w32lay/x.lay:\n\nline 3, column 1: ")},
        {"a maker refuses its element", QString::fromLatin1(kGood), true, "",
         QStringLiteral("line 3, column 1: group lines refused here")},
        {"missing file", missing, false, "", missing + QStringLiteral(": ")},
        {"no window in the text", QStringLiteral("# nothing but a comment\n"), false, "",
         QStringLiteral("line 1, column 1: ")},
    };
    for (const auto& c : cases) {
        for (bool endModel : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (endModel ? ", option 1" : ""));
            // Registered for both looks at once, so the case is the same whichever look the flag
            // chose.
            if (c.refuseGroupLines)
                s3RegisterLayoutMakers(s3LayoutKind::GroupLine, refusingMaker, refusingMaker);
            const int before = documentWindows();
            s_traced.clear();
            // The guarded pointer turns null when the model is deleted, which is how the test sees
            // that option 1 ended it.
            QPointer<s3EventModel> model = new simpleEventModel;
            s3DialogFactory factory(c.source, endModel ? s3DialogFactory::EndModelOnFailure : 0, nullptr);
            factory.addVariable(QStringList{"Titel", "Text"});
            if (*c.sourceName)
                factory.setSourceName(s3String(c.sourceName));
            // A plain pointer beside the guarded one. It is passed by reference and does not
            // change by itself when the model dies, so a null in it was put there by
            // createDialogOrEnd.
            s3EventModel* pointer = model.data();
            EXPECT_EQ(factory.createDialogOrEnd(pointer), nullptr);
            // A discarded window may be waiting for its deferred delete; it has to be gone before
            // the windows are counted.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(documentWindows(), before) << "no half-built window";
            // Only the start is compared, as the wording after the position belongs to the parser
            // or the system.
            EXPECT_TRUE(factory.errorText().startsWith(c.expected)) << factory.errorText().toStdString();
            if (endModel) {
                EXPECT_TRUE(model.isNull()) << "the model ended";
                EXPECT_EQ(pointer, nullptr) << "and the caller's pointer with it";
                // Flag 199 sends the box to the trace instead of the screen, so the shown text can
                // be looked for there. Its first 20 characters are enough to recognise it.
                EXPECT_TRUE(s_traced.contains(QStringLiteral("WINDOW: ") + factory.errorText().left(20)))
                    << "the text is shown: " << s_traced.toStdString();
            } else {
                // Without option 1 the model still belongs to the test, which reads its error text
                // and then deletes it.
                ASSERT_FALSE(model.isNull());
                EXPECT_EQ(model->pendingErrorText(), factory.errorText());
                delete model.data();
            }
            // Taken back in every round, so that the next case starts with the program's own
            // makers.
            s3RegisterLayoutMakers(s3LayoutKind::GroupLine, nullptr, nullptr);
        }
    }
}

TEST_P(GeneratorFactory, AKindALookCannotBuildIsALayoutError)
{
    // The group line of the other look only: this look has no maker for it.
    const s3KindMakers own = s3LayoutMakersFor(s3LayoutKind::GroupLine);
    if (GetParam() == Look::Native)
        s3RegisterLayoutMakers(s3LayoutKind::GroupLine, own.qt, nullptr);
    else
        s3RegisterLayoutMakers(s3LayoutKind::GroupLine, nullptr, own.native);
    auto* model = new simpleEventModel;
    s3DialogFactory factory(QString::fromLatin1(kGood), 0, nullptr);
    EXPECT_EQ(factory.createDialog(model), nullptr);
    EXPECT_EQ(factory.errorText(), QStringLiteral("line 3, column 1: 'GroupLine' cannot be built in the %1 look")
                                       .arg(GetParam() == Look::Native ? "native" : "Qt"));
    delete model;
}

TEST_P(GeneratorFactory, AFileIsReadWithItsVariablesDeletedWithOption4AndStartedModallyWithOption8)
{
    QTemporaryDir dir;
    const QString path = layoutFile(dir, "dialog.lay", kGood);
    ASSERT_FALSE(path.isEmpty());

    // The parent: a window of its own that takes user events.
    auto* parent = new simpleEventModel;
    // Guarded, so that the delete at the end does nothing if the window has already gone.
    QPointer<s3DocWindow> parentFrame = new s3DocWindow(parent, s3DocWindow::NormalWindow, 0, GetParam() == Look::Native);
    parentFrame->show();

    auto* model = new simpleEventModel;
    // Both options are combined in one run, and the parent model names the window that the new one
    // is modal to.
    s3DialogFactory factory(path, s3DialogFactory::DeleteFile | s3DialogFactory::StartModal, parent);
    factory.addVariable(s3String("Titel"));
    // The quotes in the value must not end the quoted TEXT they are put into; the label is
    // expected to show them unchanged.
    factory.addVariable(s3String("Hallo \"Welt\""));
    s3DocWindow* frame = factory.createDialog(model);
    ASSERT_NE(frame, nullptr) << factory.errorText().toStdString();
    EXPECT_FALSE(QFile::exists(path)) << "option 4 deleted the file";
    EXPECT_EQ(frame->eventModel(), model);
    EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
    EXPECT_EQ(widgetNamed(frame, "s")->text(), s3String("Hallo \"Welt\""));
    ASSERT_NE(frame->modalityHelper(), nullptr) << "option 8 made it modal";
    EXPECT_EQ(frame->modalityHelper()->parentFrame(), parentFrame.data());
    EXPECT_FALSE(parentFrame->eventsOn()) << "over the parent, whose events stopped";
    EXPECT_FALSE(frame->isVisible()) << "the factory never shows the window";

    // Its end gives the parent its events back.
    frame->show();
    // Pressing OK ends the dialog's model. The parent's events need not be back when the call
    // returns, so the next step waits for them.
    ASSERT_TRUE(model->buttonPressed(s3String("ID_OK")));
    EXPECT_TRUE(waitFor([&] { return parentFrame->eventsOn(); }));
    delete parentFrame.data();
}

// A screen whose model keeps positions opens where it stood last time; with
// nothing stored, or a place off the screen, it is centred as before.
TEST_P(GeneratorFactory, AScreenOpensWhereItsModelStoredItsPlace)
{
    // Changes two settings global to the process, the server directory and the settings store, and
    // puts both back at the end.
    QTemporaryDir dir;
    // Positions are kept per server, as for a logged-in user.
    const s3String serverBefore = s3User::instance()->settingsDir();
    s3User::instance()->setSettingsDir(s3String("demo"));
    s3LocalConfig store(dir.filePath(QStringLiteral("local.ini")));
    s3EventModel::setWidgetSettingsStore(&store);
    const QRect area = s3GetWorkArea();
    // Set off from the corner of the work area by unequal amounts: with an area starting at 0,0
    // the place is 37,29. Swapped coordinates or a window left in the corner would not match.
    const QPoint stored = area.topLeft() + QPoint(37, 29);
    struct Case
    {
        const char* what;
        QVector<int> position; // empty: none stored
        bool restored;
    } cases[] = {
        {"the stored place", {stored.x(), stored.y(), 300, 200, 0, 0, 0}, true},
        {"nothing stored", {}, false},
        {"a place left of the screen", {-5, stored.y(), 300, 200, 0, 0, 0}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* model = new simpleEventModel;
        // The counter gives ort1.lay, ort2.lay and ort3.lay, so that no case uses the layout name
        // under which an earlier one stored its place.
        ASSERT_TRUE(model->setLayoutFile(s3String("ort%1.lay").arg(++n), false));
        // Written before the dialog is created, because the window is placed while it is being
        // built; its geometry is read below without showing it.
        if (!c.position.isEmpty())
            store.writeScreenPosition(model->frameSettingsKey(nullptr, false), c.position);
        s3DialogFactory factory(QString::fromLatin1(kGood), 0, nullptr);
        factory.addVariable(s3String("T"));
        factory.addVariable(s3String("S"));
        s3DocWindow* frame = factory.createDialog(model);
        ASSERT_NE(frame, nullptr) << factory.errorText().toStdString();
        const QRect placed = frame->globalFrameGeometry();
        if (c.restored)
            EXPECT_EQ(placed.topLeft(), stored);
        else
            EXPECT_NE(placed.topLeft(), area.topLeft()) << "centred, not put in the corner";
        delete frame;
    }
    // The store is a local object, so the models must let go of its address before the test
    // returns.
    s3EventModel::setWidgetSettingsStore(nullptr);
    s3User::instance()->setSettingsDir(serverBefore);
}

// Windows of layout files carry the note of an out-of-date client in a bar
// above their cells and have their mnemonics checked under test flag 206; the
// program's own dialogs, from layout text, do neither. The check finds each
// letter once: the later of two buttons with one letter took another.
TEST_P(GeneratorFactory, AWindowOfALayoutFileShowsTheOutOfDateNoteAndHasItsMnemonicsChecked)
{
    // The two columns fill up without a NEWLINE: label and field, then the two buttons. Both
    // buttons ask for the letter O, so the later one is expected to become "O&ffen".
    const char* const layout = "DIALOG NAME \"auftrag\" TEXT \"Auftrag\" GRID_LAYOUT 2;\n"
                               "STATIC TEXT \"Kunde:\"; EDIT NAME \"kunde\" DIM 20 1;\n"
                               "BUTTON NAME \"ok\" TEXT \"&Ok\"; BUTTON NAME \"offen\" TEXT \"&Offen\";\n"
                               "END\n";
    QTemporaryDir dir;
    const QString path = layoutFile(dir, "auftrag.lay", layout);
    ASSERT_FALSE(path.isEmpty());
    s3String loadError;
    // The dictionary must be loaded before the message texts are fetched, as the expected strings
    // below are made from them.
    ASSERT_TRUE(loadBuiltDictionary(&loadError)) << loadError.toStdString();
    glob::session()->setGuiVersionOutOfDate(s3String("Version 7.2 ist da.\r\nBitte aktualisieren."));
    glob::testFlags()->insert(206);
    const s3String checked = s3GetMessageText(4720);
    // The same text goes in once as a file and once directly, so the origin is the only difference
    // between the rounds.
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "a layout file" : "layout text");
        // Emptied for each round, or the trace of the file round would still be there when the
        // text round expects none.
        s_traced.clear();
        auto* model = new simpleEventModel;
        s3DialogFactory factory(fromFile ? path : QString::fromLatin1(layout), 0, nullptr);
        s3DocWindow* frame = factory.createDialog(model);
        ASSERT_NE(frame, nullptr) << factory.errorText().toStdString();
        s3IWidget* bar = widgetNamed(frame, QStringLiteral("guiVersionMessageBar"));
        if (!fromFile) {
            EXPECT_EQ(bar, nullptr);
            EXPECT_FALSE(s_traced.contains(checked));
            delete frame;
            continue;
        }
        EXPECT_TRUE(s_traced.contains(checked)) << s_traced.toStdString();
        EXPECT_EQ(widgetNamed(frame, QStringLiteral("offen"))->text(), "O&ffen");
        ASSERT_NE(bar, nullptr);
        // The bar shows the note on one line: the line break, \r\n in the session's text, comes
        // out as four spaces.
        EXPECT_EQ(bar->text(), s3GetMessageText(1257) + s3String(" Version 7.2 ist da.    Bitte aktualisieren."));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
        // The first row, across the window's cells.
        s3IWidget* field = widgetNamed(frame, QStringLiteral("kunde"));
        // Both rectangles are mapped to the frame, as the positions of widgets with different
        // parents cannot be compared directly.
        const QRect b(shownWidget(bar)->mapTo(shownWidget(frame), QPoint(0, 0)), shownWidget(bar)->size());
        const QRect f(shownWidget(field)->mapTo(shownWidget(frame), QPoint(0, 0)), shownWidget(field)->size());
        // QRect's bottom is the last row inside it: a bar 20 pixels high at the top ends at 19,
        // and the field may start there or lower. The right edge must reach that of the field in
        // the second column, and the height check rules out a collapsed bar.
        EXPECT_LE(b.bottom(), f.top());
        EXPECT_GE(b.right(), f.right());
        EXPECT_GT(b.height(), 0);
        screenshot(frame, QStringLiteral("messagebar.%1.png").arg(lookName(GetParam())).toLatin1().constData());
        delete frame;
    }
    // TearDown knows nothing of this flag, the version note or the dictionary, so the test clears
    // them itself.
    glob::testFlags()->remove(206);
    glob::session()->setGuiVersionOutOfDate(s3String());
    s3UnloadMessageDictionary();
}
