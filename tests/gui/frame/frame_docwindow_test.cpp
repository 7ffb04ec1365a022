// The document window as a window: its title with the busy marker and the
// size warning, closing, default size and saved geometry, frame margins,
// placement in the work area, the stash of context-bound widgets, the native
// frame's own messages, and the input handler's read-only rules.
#include "frame_support.h"
#include "generator_support.h"

#include "frame/s3doctitlechanges.h"
#include "frame/s3layoutsize.h"
#include "frame/s3stash.h"
#include "layout/s3griddata.h"
#include "model/s3enddialog.h"

#include <core/s3appidentity.h>
#include <core/s3exception.h>
#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include "../../support/testsupport.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Model whose consent to test flag 279 can be switched. The size warning in the title needs both
// this consent and the flag in the program's own set, and the title test turns off one at a time.
class ScreenModel : public RecordingModel
{
public:
    bool acceptsTestFlag(int flag) const override { return flag == 279 && database; }
    bool database = true;
};

// The part of the primary screen left over by bars and panels. It need not start at 0,0, which is
// why the placement test adds its left and top to the positions it expects.
QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Carries nothing but the look. Every test makes its own model and frame and deletes the frame
// itself, so no state is shared through the fixture.
class DocWindow : public ::testing::TestWithParam<Look>
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, DocWindow, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST(DocWindowTitle, PartsBusyMarkerAndSizeWarningMakeTheTitle)
{
    auto* model = new ScreenModel;
    auto* frame = new s3DocWindow(model);
    frame->setTitle(s3String("Kunde"));
    frame->setTitleDetail(s3String(" 4711"));
    frame->setTitleSuffix(s3String(" (Ansicht)"));
    // The three parts are put together as they are, without blanks added, so detail and suffix
    // bring their own leading ones. The busy marker goes between detail and suffix, not at the
    // end: "Kunde 4711", marker, " (Ansicht)".
    EXPECT_EQ(frame->windowTitle(), s3String("Kunde 4711 (Ansicht)"));
    frame->stopEvents();
    EXPECT_EQ(frame->windowTitle(), s3String("Kunde 4711") + model->busyMarker() + s3String(" (Ansicht)"));
    frame->startEvents(false);
    EXPECT_EQ(frame->windowTitle(), s3String("Kunde 4711 (Ansicht)"));

    // The object in brackets is said once: not when the title names it already.
    const struct
    {
        const char* detail;
        const char* suffix;
        // The suffix falls away when the detail already names the object in its brackets. In the
        // first row both say "50001 Mayer Bau e.K.", so it appears once; in the second the detail
        // is " 4711" and the suffix stays; in the third there is no detail to compare with.
        const char* shown;
    } objects[] = {
        {" 50001 Mayer Bau e.K.", "  [50001 Mayer Bau e.K.]", "Kunde 50001 Mayer Bau e.K."},
        {" 4711", "  [50001 Mayer Bau e.K.]", "Kunde 4711  [50001 Mayer Bau e.K.]"},
        {"", "  [50001 Mayer Bau e.K.]", "Kunde  [50001 Mayer Bau e.K.]"},
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.shown);
        frame->setTitleDetail(s3String(o.detail));
        frame->setTitleSuffix(s3String(o.suffix));
        EXPECT_EQ(frame->windowTitle(), QString::fromUtf8(o.shown));
    }
    // Back to the parts the following checks build on; the expected titles further down are all
    // made from "Kunde 4711" and " (Ansicht)".
    frame->setTitleDetail(s3String(" 4711"));
    frame->setTitleSuffix(s3String(" (Ansicht)"));
    // Each header update names the object again: the same suffix changes no
    // title, a new one shows at once, also after the busy marker went.
    const quint64 changes = s3DocWindowTitleChanges();
    frame->setTitleSuffix(s3String(" (Ansicht)"));
    EXPECT_EQ(s3DocWindowTitleChanges(), changes);
    frame->stopEvents();
    frame->startEvents(false);
    frame->setTitleSuffix(s3String(" (Neu)"));
    EXPECT_EQ(frame->windowTitle(), s3String("Kunde 4711 (Neu)"));
    frame->setTitleSuffix(s3String(" (Ansicht)"));

    struct Case
    {
        QSize size;
        bool flag;
        bool database;
        // A size warns when it exceeds 1680 in width or 1010 in height; the limits themselves
        // still fit. So 1680 x 1010 is quiet, while 1681 x 1010 and 1680 x 1011 warn. For 1700 x
        // 900, taking away either the flag or the model's consent is enough to silence it.
        bool warns;
    } cases[] = {
        {QSize(1700, 900), true, true, true},
        {QSize(1700, 900), false, true, false},
        {QSize(1700, 900), true, false, false},
        {QSize(1680, 1010), true, true, false},
        {QSize(1681, 1010), true, true, true},
        {QSize(1680, 1011), true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 flag=%3 db=%4").arg(c.size.width()).arg(c.size.height()).arg(c.flag).arg(c.database).toStdString());
        if (c.flag)
            glob::testFlags()->insert(279);
        model->database = c.database;
        // Flag and consent are in place before the size is set, stored as the default size and the
        // title composed anew, so the title checked below reflects all four values of the case.
        frame->setFrameSize(c.size);
        frame->storeDefaultSize();
        frame->updateWindowTitle();
        const QString warning = QStringLiteral("    [%1, %2]  ACHTUNG: Maske ist zu gross!  Max: [1680, 1010]  ")
                                    .arg(c.size.width())
                                    .arg(c.size.height());
        // Where a warning is due, the title must be exactly this text, with the warning between
        // detail and suffix. Where none is due, the check says only that the title is not this
        // text.
        EXPECT_EQ(frame->windowTitle() == QStringLiteral("Kunde 4711") + warning + QStringLiteral(" (Ansicht)"), c.warns)
            << frame->windowTitle().toStdString();
        // The flag set belongs to the program, not to the window. Left in, the flag of the first
        // case would make the second one warn, which is the same size without the flag; it would
        // also reach later tests.
        glob::testFlags()->remove(279);
    }

    // An empty title is one blank; a parent's default title is not appended,
    // another one is.
    frame->setTitle(s3String());
    frame->setTitleDetail(s3String());
    frame->setTitleSuffix(s3String());
    EXPECT_EQ(frame->windowTitle(), s3String(" "));
    auto* parent = new ScreenModel;
    auto* parentFrame = new s3DocWindow(parent);
    parentFrame->setTitle(s3DefaultWindowTitle());
    // The second argument is the parent's model, and the addition comes from the title of that
    // model's window. With the default title there "X" stays "X"; with "Auftrag" it becomes "X
    // [Auftrag]". The title is set again after the parent's has changed, as the addition is made
    // in this call.
    frame->setTitle(s3String("X"), parent);
    EXPECT_EQ(frame->mainTitle(), s3String("X"));
    parentFrame->setTitle(s3String("Auftrag"));
    frame->setTitle(s3String("X"), parent);
    EXPECT_EQ(frame->mainTitle(), s3String("X [Auftrag]"));
    EXPECT_EQ(s3DefaultWindowTitle(), s3GetMessageText(890));
    // The frame was bound to its model when it was constructed, so a second binding has to be
    // refused with an exception.
    EXPECT_THROW(frame->setChildInfo(s3ChildInfo()), s3Exception) << "a window is bound once";
    delete parentFrame;
    delete frame;
}

TEST_P(DocWindow, ClosingAsksTheMenuOrTheModelAndNeverWhileTheWindowWaits)
{
    struct Case
    {
        const char* name;
        s3DocWindow::Kind kind;
        bool consent;
        bool eventsOn;
        bool closes;
    } cases[] = {
        {"normal, consenting", s3DocWindow::NormalWindow, true, true, true},
        {"normal, refusing", s3DocWindow::NormalWindow, false, true, false},
        {"zoom window", s3DocWindow::ZoomWindow, true, true, false},
        {"waiting for the server", s3DocWindow::NormalWindow, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are guarded pointers, which turn null when their object is deleted. That is how the
        // test can see afterwards whether window and model are gone without touching freed memory.
        QPointer<ScreenModel> model(new ScreenModel);
        model->setCanClose(c.consent);
        QPointer<s3DocWindow> frame(GetParam() == Look::Native ? static_cast<s3DocWindow*>(new s3DocWindowWin(model, c.kind))
                                                               : new s3DocWindow(model, c.kind));
        frame->setFrameGeometry(QRect(100, 100, 300, 200));
        frame->show();
        // Stopped only after the window is shown, so this case differs from the first just in
        // waiting at the moment of the close. The model would consent; the refusal comes from the
        // wait.
        if (!c.eventsOn)
            frame->stopEvents();
        frame->close();
        QCoreApplication::processEvents();
        // processEvents() leaves deferred deletions alone, so a window that closes through
        // deleteLater() would still exist here. Sending these events explicitly carries the
        // deletion out before the pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frame.isNull(), c.closes);
        EXPECT_EQ(model.isNull(), c.closes) << "the last window takes its model";
        // A window that refused to close is still there and is deleted by hand, so that the next
        // case starts without it. One that was waiting gets its events back first, which pairs the
        // earlier stop.
        if (!frame.isNull()) {
            if (!c.eventsOn)
                frame->startEvents(false);
            delete frame;
        }
    }
}

TEST_P(DocWindow, DefaultSizeSavedGeometryAndFrameMargins)
{
    auto* model = new ScreenModel;
    s3DocWindow* frame = GetParam() == Look::Native ? static_cast<s3DocWindow*>(new s3DocWindowWin(model)) : new s3DocWindow(model);
    // The spy is set up before the first reset, since it sees only signals sent after its
    // construction. The reset signals even though there is no default size to go back to.
    QSignalSpy resets(frame, &s3DocWindow::defaultSizeReset);
    QSize size;
    EXPECT_FALSE(frame->defaultSize(size));
    frame->resetToDefaultSize();
    EXPECT_EQ(resets.size(), 1) << "without default size the reset only tells";

    frame->applySavedGeometry(QRect(120, 110, 500, 300), false);
    // The default size is whatever size the window has at this moment, here 500 x 300 from the
    // geometry applied before. Later resizing does not alter it, so the reset from 400 x 250
    // returns to it.
    frame->storeDefaultSize();
    ASSERT_TRUE(frame->defaultSize(size));
    EXPECT_EQ(size, QSize(500, 300));
    frame->setFrameSize(QSize(400, 250));
    frame->resetToDefaultSize();
    EXPECT_EQ(frame->frameSize(), QSize(500, 300));
    frame->setFrameSize(QSize(300, 200));
    frame->applyDefaultSizeAsMinimum();
    EXPECT_EQ(frame->frameSize(), QSize(500, 300)) << "a smaller window grows to its minimum";

    // Maximised while hidden: maximised at the first show, the normal
    // rectangle kept for saving.
    frame->applySavedGeometry(QRect(130, 120, 520, 320), false);
    // The empty rectangle does not replace the one applied just before; this call only notes that
    // the window is to open maximised. Had it overwritten the rectangle, the size to save below
    // could not be 520 x 320.
    frame->applySavedGeometry(QRect(), true);
    frame->show();
    EXPECT_TRUE(frame->isMaximized());
    QRect saved;
    bool maximized = false;
    frame->geometryToSave(saved, maximized);
    EXPECT_TRUE(maximized);
    EXPECT_EQ(saved, QRect(130, 120, 520, 320));
    frame->showNormal();
    frame->showMinimized();
    // A change of window state may be reported late, so the test waits for it. The geometry asked
    // for too early would be that of the normal window and would not test the minimised one.
    ASSERT_TRUE(waitFor([&] { return frame->isMinimized(); }));
    frame->geometryToSave(saved, maximized);
    EXPECT_FALSE(maximized);
    EXPECT_EQ(saved, QRect(130, 120, 520, 320)) << "a minimised window keeps its last normal rectangle";

    // The offscreen screen has no frames: nothing is learnt.
    frame->storeFrameMargins();
    // The margins are in the order left, top, right, bottom, so 40 is the title side. As nothing
    // was learnt from the screen, these are the values used when no measured ones exist.
    EXPECT_EQ(s3DocWindow::frameMarginsForFlags(Qt::Window | Qt::WindowTitleHint), QMargins(8, 40, 8, 8));
    delete frame;
}

TEST_P(DocWindow, PlacementStaysInsideTheWorkArea)
{
    const QRect work = workArea();
    auto* model = new ScreenModel;
    s3DocWindow* target = makeBoundFrame(GetParam(), model, QRect(work.left() + 20, work.top() + 20, 200, 150));
    auto* dialogModel = new ScreenModel;
    s3DocWindow* dialog = makeBoundFrame(GetParam(), dialogModel, QRect(0, 0, 120, 80));

    dialog->centerOver(nullptr);
    const QSize dialogSize = dialog->screenFrameGeometry().size();
    // Without a target the dialog is centred in the work area. A frame 120 wide in an area 800
    // wide starts (800 - 120) / 2 = 340 from the left. The size is read back from the dialog, so
    // the sum holds for whatever frame the look adds.
    EXPECT_EQ(dialog->screenFrameGeometry().topLeft(), QPoint(work.left() + (work.width() - dialogSize.width()) / 2,
                                                              work.top() + (work.height() - dialogSize.height()) / 2));
    dialog->centerOver(target);
    const QRect over = target->screenFrameGeometry();
    const QRect own = dialog->screenFrameGeometry();
    // Now the reference is the target's frame. For a target of 200 x 150 and a dialog of 120 x 80
    // the dialog's corner lies 40 to the right of and 35 below the target's.
    EXPECT_EQ(own.topLeft(), QPoint(over.left() + (over.width() - own.width()) / 2, over.top() + (over.height() - own.height()) / 2));

    // Beside the target: on its right, where there is room, vertically centred
    // on its client part.
    ASSERT_TRUE(dialog->placeBesideWidget(target));
    const QRect t = target->screenFrameGeometry();
    const int half = GetSystemMetrics(SM_CYCAPTION) / 2;
    // The dialog overlaps the target by half a caption height: with a caption of 24 it starts 12
    // pixels before the target's right edge. Left plus width is used because QRect::right() is one
    // pixel less than that edge.
    EXPECT_EQ(dialog->screenFrameGeometry().left(), t.left() + t.width() - half);
    EXPECT_GE(dialog->screenFrameGeometry().top(), work.top());
    EXPECT_FALSE(dialog->placeBesideWidget(nullptr));

    // A target filling the work area leaves the corner.
    target->setFrameGeometry(work);
    ASSERT_TRUE(dialog->placeBesideWidget(target));
    EXPECT_TRUE(work.contains(dialog->screenFrameGeometry())) << "clamped into the work area";
    delete dialog;
    delete target;
}

TEST_P(DocWindow, StashShowsWidgetsWhoseScopeMatchesTheScreenContext)
{
    auto* model = new ScreenModel;
    s3DocWindow* frame = makeBoundFrame(GetParam(), model);
    FormWidgets form;
    struct Case
    {
        const char* scope;
        // Expected with the context VIEW alone. Blanks around a word do not matter, a leading
        // minus turns the condition round, an empty scope fits any context used here, and "VIEW
        // EDIT" is not met by VIEW alone.
        bool shownWithView;
    } cases[] = {{" VIEW ", true}, {"-VIEW", false}, {"", true}, {"VIEW EDIT", false}};
    std::vector<s3IWidget*> widgets;
    for (const Case& c : cases) {
        s3IWidget* w = form.field(GetParam(), frame, c.scope, QRect(10, 10 + 30 * int(widgets.size()), 100, 24));
        auto data = std::make_unique<s3GridData>();
        data->scope = s3String(QString::fromLatin1(c.scope));
        // The scope travels in the layout data, which the widget takes over with the move. It is
        // attached before the widget goes into the stash, so the scope is known when the stash
        // starts to deal with it.
        w->setLayoutData(std::move(data));
        frame->addToStash(w);
        widgets.push_back(w);
    }
    // Setting the context on the model is enough: the widgets are shown or hidden by it without a
    // separate call. That is why the explicit run further down finds nothing left to do and
    // returns false.
    model->setScreenContextUser(s3ScreenContext(s3Literal("VIEW")));
    for (size_t i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(cases[i].scope);
        EXPECT_EQ(widgets[i]->isVisible(), cases[i].shownWithView);
        EXPECT_EQ(widgets[i]->isStashed(), !cases[i].shownWithView);
    }
    EXPECT_FALSE(frame->executeStashAndUnstash()) << "nothing changes a second time";
    // Without a context the first two widgets change places: "-VIEW" is now met, and " VIEW " no
    // longer is.
    model->setScreenContextUser(s3ScreenContext());
    EXPECT_TRUE(widgets[1]->isVisible());
    EXPECT_FALSE(widgets[0]->isVisible());
    // The result tells whether the widget was in the stash, so a second removal returns false and
    // does no harm.
    EXPECT_TRUE(frame->removeFromStash(widgets[0]));
    EXPECT_FALSE(frame->removeFromStash(widgets[0]));
    // Stashing can also be forced from outside. This widget has an empty scope and was visible up
    // to here, and it is hidden all the same. A null widget counts as stashed, so a caller may
    // pass one without asking first.
    EXPECT_TRUE(s3SetStashed(widgets[2], true));
    EXPECT_TRUE(s3IsStashed(widgets[2]));
    EXPECT_FALSE(widgets[2]->isVisible());
    EXPECT_TRUE(s3IsStashed(nullptr));
    delete frame;
}

// Field help asks about the field the clerk is in: its own two help texts
// (the layout's HELP and HELPCUST), never the window's.
TEST_P(DocWindow, FieldHelpIsTheFocusedFieldsOwnHelp)
{
    auto* model = new ScreenModel;
    s3DocWindow* frame = makeBoundFrame(GetParam(), model);
    // The window gets texts of its own that differ from the field's. If the field help fell back
    // on them, the check of the plain field would show them.
    frame->setHelpText(s3Literal("Fensterhilfe"));
    frame->setHelpTextCust(s3Literal("eigene Fensterhilfe"));
    FormWidgets form;
    s3IWidget* described = form.field(GetParam(), frame, "kunde", QRect(10, 10, 100, 24));
    auto data = std::make_unique<s3GridData>();
    data->help = s3Literal("Kundennummer");
    data->helpCust = s3Literal("Nummernkreis des Hauses");
    described->setLayoutData(std::move(data));
    s3IWidget* plain = form.field(GetParam(), frame, "notiz", QRect(10, 40, 100, 24));
    // A record with both texts left empty: the field has layout data but no help, and the answer
    // has to be two empty strings.
    plain->setLayoutData(std::make_unique<s3GridData>());
    const struct
    {
        s3IWidget* field;
        const char* help;
        const char* helpCust;
    } cases[] = {{described, "Kundennummer", "Nummernkreis des Hauses"}, {plain, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.field->name()));
        QWidget* input = inputWidget(c.field);
        // A real click near the left edge, at half height, moves the focus as a user would. The
        // frame answers for the field it regards as focused, so the test waits until that is the
        // clicked one before it asks.
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
        ASSERT_TRUE(waitFor([&] { return frame->newFocus() == c.field; }));
        EXPECT_EQ(frame->fieldHelp(), QString::fromUtf8(c.help));
        EXPECT_EQ(frame->fieldHelpCust(), QString::fromUtf8(c.helpCust));
    }
    delete frame;

    // The layout's texts reach the field's record.
    QString error;
    // The second half starts from layout text instead of hand-made records and checks that HELP
    // and HELPCUST end up in the same two members the frame reads above. The record looked up
    // below belongs to the field, so it is valid only while built lives.
    std::unique_ptr<s3DocWindow> built(buildLayout(
        QStringLiteral("DIALOG NAME \"d\" TEXT \"D\" GRID_LAYOUT 1;\n"
                       "EDIT NAME \"kunde\" DIM 10 1 HELP \"Kundennummer\" HELPCUST \"Haus\";\nEND\n"),
        GetParam(), &error));
    ASSERT_NE(built, nullptr) << qPrintable(error);
    const s3GridData* record = s3LayoutDataOf(widgetNamed(built.get(), QStringLiteral("kunde")));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->help, QStringLiteral("Kundennummer"));
    EXPECT_EQ(record->helpCust, QStringLiteral("Haus"));
}

TEST(DocWindowNative, TheFrameAnswersMouseActivationMenuCommandsAndTheSystemMenu)
{
    auto* screen = new RecordingModel;
    s3DocWindow* frame = makeBoundFrame(Look::Native, screen);
    FormWidgets form;
    s3IWidget* field = form.field(Look::Native, frame, "A", QRect(10, 10, 150, 24));
    const HWND hwnd = hwndOf(frame);
    ASSERT_NE(hwnd, nullptr);
    // The static_cast to the native class is sound because makeBoundFrame was asked for the native
    // look. The messages below go straight to the window handle, so the native window must exist
    // by now.
    ASSERT_TRUE(static_cast<s3DocWindowWin*>(frame)->isCreated());

    EXPECT_EQ(SendMessageW(hwnd, WM_MOUSEACTIVATE, WPARAM(hwnd), 0), MA_ACTIVATE) << "events on: normal activation";
    frame->stopEvents();
    // MA_ACTIVATEANDEAT brings the window to the front but discards the click, so that a press
    // meant to activate a waiting window does not also reach a control in it.
    EXPECT_EQ(SendMessageW(hwnd, WM_MOUSEACTIVATE, WPARAM(hwnd), 0), MA_ACTIVATEANDEAT) << "busy: activate, eat the click";
    frame->startEvents(false);
    frame->requestFocus(field, Qt::OtherFocusReason);
    // The last record is that of the one field made here. The value makes it live, and as it has
    // the focus, the waiting window lets clicks pass. It is set before events stop and put back to
    // 0 afterwards, so the modal check does not depend on it.
    form.infos.back().m_function = 5;
    frame->stopEvents();
    EXPECT_EQ(SendMessageW(hwnd, WM_MOUSEACTIVATE, WPARAM(hwnd), 0), MA_ACTIVATE) << "a live field lets the click through";
    frame->startEvents(false);
    form.infos.back().m_function = 0;

    auto* dialog = new RecordingModel;
    s3DocWindow* dialogFrame = makeBoundFrame(Look::Native, dialog, QRect(200, 200, 200, 120));
    // From here on the first window is blocked by a modal child. The answer changes to
    // MA_NOACTIVATEANDEAT: the window neither comes forward nor passes on the click.
    dialog->startModal(screen, true);
    EXPECT_EQ(SendMessageW(hwnd, WM_MOUSEACTIVATE, WPARAM(hwnd), 0), MA_NOACTIVATEANDEAT) << "the modal child comes instead";

    // No system menu while the window waits; menu commands without a menu go on.
    EXPECT_EQ(SendMessageW(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    // A notification code of 0 marks the command as coming from a menu. The window has none with
    // the id 4711, so the message simply returns 0, and the direct call reports with false that
    // nothing was triggered.
    EXPECT_EQ(SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(4711, 0), 0), 0);
    EXPECT_FALSE(static_cast<s3DocWindowWin*>(frame)->triggerMenuCommand(4711));
    // The modal child goes before the window it was started over.
    delete dialogFrame;
    delete frame;
}

TEST(InputHandler, ReadOnlyRulesContextMenuSettingAndTheGateCalls)
{
    auto* model = new ScreenModel;
    s3DocWindow* frame = makeBoundFrame(Look::Qt, model);
    auto* field = new s3Widget<s3LineEditKind>(frame);
    // The handler keeps the address of this record, not a copy, as the comparison with &info below
    // shows. So the record must outlive the handler, and a change made to it later, such as
    // m_function, takes effect at once.
    s3ChildInfo info;
    info.m_name = s3String("Feld");
    info.m_eventModel = model;
    auto* handler = new s3InputHandlerBase(field, nullptr, false, true, &info);
    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        // The read-only state follows the model: no call to the handler is needed between the
        // change of mode and the check. Of the modes 0 to 5, only 1 and 2 leave the field
        // editable.
        model->setScreenMode(mode);
        EXPECT_EQ(field->isReadOnly(), mode != 1 && mode != 2) << "READONLY_AENDERN: editable only when new or copied";
    }
    s3Widget<s3LineEditKind> loose(nullptr);
    // A handler without any record, and so without a model to ask for a screen mode. It takes the
    // careful side and reports read-only.
    auto* looseHandler = new s3InputHandlerBase(&loose, nullptr, false, true, nullptr);
    EXPECT_TRUE(loose.isReadOnly()) << "without model it is read-only";
    EXPECT_NE(looseHandler->uniqueId(), handler->uniqueId());
    EXPECT_EQ(handler->uniqueId(), handler->uniqueId());
    // Both lookups without a result give null, whether the widget itself is missing or it merely
    // has no record. A caller needs one check for both.
    EXPECT_EQ(s3GetChildInfo(nullptr), nullptr);
    EXPECT_EQ(s3GetChildInfo(&loose), nullptr);
    EXPECT_EQ(s3GetChildInfo(field), &info);
    EXPECT_EQ(s3GetInputHandlerEventModel(field), model);

    // "NONE": the context-menu event reaches the widget unchanged.
    handler->setContextMenuName(s3String("NONE"));
    EXPECT_FALSE(handler->hasContextMenu());
    // Qt emits this signal from QWidget's own handling of the event when the widget's policy is
    // the custom one. One signal therefore proves that the handler let the event pass. sendEvent()
    // delivers at once, so the count can be read directly afterwards.
    QSignalSpy requests(field, &QWidget::customContextMenuRequested);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(1, 1));
    QCoreApplication::sendEvent(field, &menu);
    EXPECT_EQ(requests.size(), 1);

    // Queued text only while the gate queues; a live (GUI_CTL) field never does.
    handler->queueText(s3String("x"));
    EXPECT_FALSE(handler->hasQueuedText());
    handler->stopInput();
    handler->queueText(s3String("x"));
    EXPECT_TRUE(handler->hasQueuedText());
    EXPECT_FALSE(handler->restartInput(false));
    EXPECT_FALSE(handler->isQueueingInput());
    info.m_function = 5;
    handler->stopInput();
    EXPECT_FALSE(handler->isQueueingInput());
    // Deletes the field along with its parent while the record on the stack is still alive.
    delete frame;
}

// What a clerk sees of a window that waits for the server: its title with the
// busy marker over a few labelled fields. With WINVYX_SCREENSHOTS set, the
// window (with its frame when a window manager draws one) is saved there.
TEST_P(DocWindow, AWaitingWindowShowsItsBusyMarkerOverItsFields)
{
    const Look look = GetParam();
    // Left unset, the test checks the titles and writes no picture. The message dictionary is
    // loaded only when a picture is wanted, and unloaded at the end under the same condition.
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    // The pictures show the texts a clerk reads (the program loads them at start).
    if (!dir.isEmpty())
        s3LoadMessageDictionary(nullptr);
    auto* model = new ScreenModel;
    s3DocWindow* frame = makeBoundFrame(look, model, QRect(60, 60, 460, 250));
    frame->setTitle(s3String("Kunde"));
    frame->setTitleDetail(s3String(" 4711 M\u00fcller GmbH"));
    FormWidgets form;
    const char* labels[] = {"Name:", "Stra\u00dfe:", "Ort:"};
    const char* values[] = {"M\u00fcller GmbH", "Hauptstra\u00dfe 12", "Hamburg"};
    std::vector<s3IWidget*> fields;
    // Three rows 36 pixels apart, at 20, 56 and 92, each with a label and its field. The native
    // label is created before text and geometry are set.
    for (int i = 0; i < 3; ++i) {
        auto* label = new s3Widget<s3StaticTextKind>(frame);
        if (look == Look::Native)
            label->create();
        label->setText(s3String(QString::fromUtf8(labels[i])));
        label->setGeometry(16, 20 + 36 * i, 80, 24);
        label->show();
        s3IWidget* field = form.field(look, frame, labels[i], QRect(100, 20 + 36 * i, 220, 24));
        field->setText(s3String(QString::fromUtf8(values[i])));
        fields.push_back(field);
    }
    form.button(look, frame, "Speichern", QRect(100, 140, 100, 28));
    form.button(look, frame, "Abbrechen", QRect(220, 140, 100, 28));
    // The focus is requested before the window starts to wait, so the picture shows a window that
    // was in use when the wait began.
    frame->requestFocus(fields[1], Qt::OtherFocusReason);
    frame->stopEvents();
    QApplication::processEvents();

    const QString title = frame->windowTitle();
    // The two blanks and the star are the start of the busy marker, placed directly after the
    // detail. The window has no suffix here, so the marker closes the title.
    EXPECT_TRUE(title.startsWith(QStringLiteral("Kunde 4711 M\u00fcller GmbH  *"))) << title.toStdString();
    EXPECT_TRUE(title.contains(s3GetMessageText(2542)));
    QWidget* shown = shownWidget(frame);
    EXPECT_EQ(shown->windowTitle(), title) << "the window shows the composed title";
    if (!dir.isEmpty()) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown->window()));
        // The condition is never true, so this is a plain pause during which events keep being
        // handled.
        waitFor([] { return false; }, 300); // let the window manager draw its frame
        // grab() paints the widget itself and leaves out the frame and title bar. On X11 the
        // picture is therefore replaced by one of the screen: window 0 stands for the whole
        // screen, and the outer geometry cuts out the window with its frame.
        QImage image = shown->grab().toImage();
        // Under a window manager the screen holds the frame it draws, title included.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QRect outer = shown->frameGeometry();
            image = QGuiApplication::primaryScreen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()).toImage();
        }
        image.save(dir + QStringLiteral("/docwindow_busy.%1.png").arg(QLatin1String(lookName(look))));
    }
    frame->startEvents(false);
    EXPECT_FALSE(frame->windowTitle().contains(s3GetMessageText(2542)));
    delete frame;
    if (!dir.isEmpty())
        s3UnloadMessageDictionary();
}
