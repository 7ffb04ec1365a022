// Mnemonics and the text search of a document window, in both looks: Alt
// with a character moves the focus to the field a caption labels or clicks
// a button, skipping disabled fields and wrapping around the window; the
// check for characters used twice; the search for the child the server names;
// Page Up and Page Down turning the pages of the window's notebook.
#include "frame_support.h"

#include "frame/s3findcriteria.h"
#include "widget/notebook/s3notebookbase.h"
#include "widget/notebook/s3notebookwin.h"

#include "../../support/testsupport.h"

#include <core/s3messagedictionary.h>
#include <core/s3useroptions.h>

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Captions and fields are made in pairs down the window, since a caption stands for the field
// after it. Some characters are shared on purpose: D belongs to Datum, which is disabled, and to
// Dauer; X and x belong to OrtX and OrtY; N and O occur once. The tests count on this order and
// these characters, so a changed caption changes their expected results.
class Mnemonics : public ::testing::TestWithParam<Look>
{
protected:
    // The order matters: all children exist and Datum is disabled before the dialog control is
    // invalidated, and the focus on Name is awaited last, so each test starts from a settled
    // window. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        const Look look = GetParam();
        screen = new RecordingModel;
        frame = makeBoundFrame(look, screen, QRect(100, 100, 420, 360));
        form.mnemonic(look, frame, "&Name", QRect(10, 10, 80, 24));
        name = form.field(look, frame, "Name", QRect(100, 10, 150, 24));
        form.mnemonic(look, frame, "&Datum", QRect(10, 40, 80, 24));
        datum = form.field(look, frame, "Datum", QRect(100, 40, 150, 24));
        form.mnemonic(look, frame, "&Dauer", QRect(10, 70, 80, 24));
        dauer = form.field(look, frame, "Dauer", QRect(100, 70, 150, 24));
        form.mnemonic(look, frame, "Ort &X", QRect(10, 100, 80, 24));
        ortX = form.field(look, frame, "OrtX", QRect(100, 100, 150, 24));
        form.mnemonic(look, frame, "Ort &x", QRect(10, 130, 80, 24));
        ortY = form.field(look, frame, "OrtY", QRect(100, 130, 150, 24));
        ok = form.mnemonic(look, frame, "&OK", QRect(10, 170, 80, 28), true);
        // With Datum disabled, Alt+D has to pass over the first caption with a D and take the one
        // of Dauer.
        datum->setEnabled(false);
        frame->invalidateDialogControl();
        frame->requestFocus(name, Qt::OtherFocusReason);
        ASSERT_TRUE(waitFor([&] { return name->hasFocus(); }));
    }
    // The window goes while the member form still lives, so the records behind its fields outlast
    // their widgets. The model is not deleted here because the window takes it along.
    void TearDown() override { delete frame; }

    RecordingModel* screen = nullptr;
    s3DocWindow* frame = nullptr;
    FormWidgets form;
    s3IWidget* name = nullptr;
    s3IWidget* datum = nullptr;
    s3IWidget* dauer = nullptr;
    s3IWidget* ortX = nullptr;
    s3IWidget* ortY = nullptr;
    s3IWidget* ok = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, Mnemonics, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(Mnemonics, AltWithACharacterGoesToTheLabelledFieldOrClicksTheButton)
{
    // Each step sets its own starting focus, so steps can be added or reordered freely. Where from
    // and to are the same, the key must leave the focus where it was or bring it back there.
    struct Step
    {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        s3IWidget* from;
        s3IWidget* to;
    } steps[] = {
        {"a caption hands the key to its field", Qt::Key_N, Qt::AltModifier, ortX, name},
        {"a disabled field: the next caption with the character takes it", Qt::Key_D, Qt::AltModifier, name, dauer},
        {"the search wraps around and comes back", Qt::Key_D, Qt::AltModifier, dauer, dauer},
        {"letter case does not matter; the next one after the focus", Qt::Key_X, Qt::AltModifier, name, ortX},
        {"pressed again it goes on to the other", Qt::Key_X, Qt::AltModifier, ortX, ortY},
        {"and wraps around to the first", Qt::Key_X, Qt::AltModifier, ortY, ortX},
        {"no control carries the character", Qt::Key_Q, Qt::AltModifier, name, name},
        {"with Ctrl the key is no mnemonic", Qt::Key_N, Qt::AltModifier | Qt::ControlModifier, dauer, dauer},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        frame->requestFocus(s.from, Qt::OtherFocusReason);
        ASSERT_TRUE(waitFor([&] { return s.from->hasFocus(); }));
        QTest::keyClick(inputWidget(s.from), s.key, s.modifiers);
        // Both views of the focus must agree: the widget that has it and the one the window has
        // noted as its new focus.
        EXPECT_TRUE(waitFor([&] { return s.to->hasFocus() && frame->newFocus() == s.to; }))
            << "focus on " << s3WidgetTraceName(frame->newFocus()).toStdString();
    }
    // No step pressed Alt+O, so a click here would mean that a search passing the button on its
    // way round had set it off. Alt+D from Dauer, for example, runs past OK before it comes back.
    EXPECT_FALSE(screen->events.contains(QStringLiteral("Click:OK")));

    // A button's mnemonic takes the focus and clicks it, once.
    frame->requestFocus(name, Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return name->hasFocus(); }));
    // Events from the steps and from moving the focus are dropped, so that the count below belongs
    // to Alt+O alone.
    screen->events.clear();
    QTest::keyClick(inputWidget(name), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return ok->hasFocus(); }));
    EXPECT_EQ(screen->events.count(QStringLiteral("Click:OK")), 1) << screen->events.join(QLatin1Char(' ')).toStdString();
}

// The check returns the number of findings, not of captions, and writes a line for each into the
// report. Its first argument is put before the lines, its second lists reserved characters. With
// "n" reserved the findings are N (reserved, used by Name), D (Datum and Dauer) and X (OrtX and
// OrtY), which makes 3; O occurs once and is no finding. Datum counts although it is disabled.
TEST_P(Mnemonics, CharactersUsedTwiceOrReservedAreCountedOnce)
{
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << error.toStdString();
    struct Unload
    {
        // A destructor unloads the dictionary even when an assertion leaves the test early, and
        // does so before TearDown deletes the window.
        ~Unload() { s3UnloadMessageDictionary(); }
    } unload;
    s3String report;
    // "X" and "x" are one character used twice, "D" twice too; "N" is reserved.
    EXPECT_EQ(frame->dialogControl().checkMnemonics(s3String("  "), s3String("n"), report), 3);
    const QStringList lines = report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // This has to be an assertion that ends the test, because the lines are indexed right after
    // it.
    ASSERT_EQ(lines.size(), 3) << report.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("  ")));
    EXPECT_TRUE(lines[0].contains(QLatin1String("\"N\""))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("\"D\"")) && lines[1].contains(QLatin1String("2")));
    EXPECT_TRUE(lines[2].contains(QLatin1String("\"X\"")) && lines[2].contains(QLatin1String("2")));

    // A third use is one finding with the count three.
    form.mnemonic(GetParam(), frame, "Ne&xt", QRect(260, 10, 80, 24));
    // The new caption is a child the dialog control has not gathered yet, so it is invalidated
    // before the next check.
    frame->invalidateDialogControl();
    // Nothing is reserved this time, so N drops out and D and X remain: 2 findings. X now comes
    // from "Ort &X", "Ort &x" and "Ne&xt", which raises its count to 3 but adds no finding.
    EXPECT_EQ(frame->dialogControl().checkMnemonics(s3String(), s3String(), report), 2);
    EXPECT_TRUE(report.contains(QLatin1String("\"X\"")) && report.contains(QLatin1String("3"))) << report.toStdString();
    EXPECT_EQ(frame->checkMnemonics(), 2) << "the window's check has no menu characters to add";
}

// A search covers the children after from up to and including to; null stands for the window's
// start or end. As it does not wrap, a caller that wants the whole window from some widget on
// makes two calls: from OrtY to the end misses Name, and from the start to OrtY finds it.
TEST_P(Mnemonics, TheTextSearchFindsTheChildAfterACaptionAndNeverWraps)
{
    // Index 1 is the second field SetUp made; the captions before it take no entry. A field put in
    // front of Datum there would shift this index.
    form.infos[1].m_s3Item.m_s3ID = 17; // Datum
    const auto find = [&](s3IWidget* from, s3IWidget* to, int what, const char* text, s3ChildInfo& out) {
        s3FindCriteria criteria;
        criteria.what = what;
        criteria.pattern = s3String(QString::fromLatin1(text));
        return frame->findSuchtext(from, to, criteria, out);
    };
    struct Case
    {
        const char* what;
        s3IWidget* from;
        s3IWidget* to;
        int mode;
        const char* text;
        const char* found; // null: nothing
    } cases[] = {
        {"a caption stands for the field after it", nullptr, nullptr, s3FindCriteria::Caption, "Dauer", "Dauer"},
        {"a disabled field is no hit", nullptr, nullptr, s3FindCriteria::ChildName, "Datum", nullptr},
        {"by child name", nullptr, nullptr, s3FindCriteria::ChildName, "OrtY", "OrtY"},
        {"from a widget: only what follows it", ortY, nullptr, s3FindCriteria::ChildName, "Name", nullptr},
        {"the second call covers the start up to the widget", nullptr, ortY, s3FindCriteria::ChildName, "Name", "Name"},
        {"up to a widget includes it", nullptr, name, s3FindCriteria::ChildName, "Name", "Name"},
        {"a caption without mnemonic sign matches its text", nullptr, nullptr, s3FindCriteria::Caption, "Ort X", "OrtX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s3ChildInfo out;
        // The name is filled beforehand to show that a search without a hit leaves the caller's
        // record untouched.
        out.m_name = s3String("unchanged");
        const bool found = find(c.from, c.to, c.mode, c.text, out);
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(out.name().toStdString(), c.found ? c.found : "unchanged");
    }
    // A disabled field is no hit, so Datum is enabled before it is looked for by its server id,
    // which is given as text.
    datum->setEnabled(true);
    s3ChildInfo out;
    EXPECT_TRUE(find(nullptr, nullptr, s3FindCriteria::ServerId, "17", out));
    EXPECT_EQ(out.name(), s3String("Datum"));
}

} // namespace

namespace {

class ReturnKey : public ::testing::TestWithParam<Look>
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ReturnKey, ::testing::Values(Look::Qt, Look::Native), lookParamName);

// The cases build on each other: first no button is the default, then OK is made the default and
// stays so to the end. The same Return on field A therefore gives Return:A at first and Click:OK
// later.
TEST_P(ReturnKey, ReturnClicksTheFocusedOrDefaultButtonAndTheKeypadEnterCanStepLikeTab)
{
    const Look look = GetParam();
    auto* screen = new RecordingModel;
    s3DocWindow* frame = makeBoundFrame(look, screen);
    FormWidgets form;
    s3IWidget* a = form.field(look, frame, "A", QRect(10, 10, 150, 24));
    s3IWidget* b = form.field(look, frame, "B", QRect(10, 40, 150, 24));
    s3IWidget* save = form.button(look, frame, "Save", QRect(10, 80, 80, 28));
    s3IWidget* ok = form.button(look, frame, "OK", QRect(100, 80, 80, 28));
    frame->invalidateDialogControl();
    // The events are cleared only once the focus has arrived, so what the focus change reports is
    // not taken for an effect of the key.
    const auto press = [&](s3IWidget* on, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        frame->requestFocus(on, Qt::OtherFocusReason);
        EXPECT_TRUE(waitFor([&] { return on->hasFocus() && frame->newFocus() == on; }));
        screen->events.clear();
        QTest::keyClick(inputWidget(on), key, modifiers);
    };

    press(a, Qt::Key_Return);
    EXPECT_EQ(screen->events, QStringList({"Return:A"})) << "no button: the field's Return";
    press(save, Qt::Key_Return);
    // The whole list is compared, so a second click or an extra Return event would fail as well.
    EXPECT_TRUE(waitFor([&] { return screen->events == QStringList({"Click:Save"}); }))
        << screen->events.join(QLatin1Char(' ')).toStdString();
    frame->setDialogDefaultButton(ok);
    press(a, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return screen->events == QStringList({"Click:OK"}); }))
        << screen->events.join(QLatin1Char(' ')).toStdString();
    press(save, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return screen->events == QStringList({"Click:Save"}); }))
        << "a focused button is clicked, not the default";

    if (look == Look::Native) {
        // With the option on, the keypad's Enter steps on like Tab; the main
        // Return key still acts as Return.
        const bool before = glob::userOptions()->useEnter2Tab;
        // The option is global to the program, which is why its former value is put back at the
        // end of this block; otherwise later tests would run with it.
        glob::userOptions()->useEnter2Tab = true;
        press(a, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(waitFor([&] { return frame->newFocus() == b && b->hasFocus(); }));
        // OK is still the default button here, yet the list holds neither Click:OK nor Return:A:
        // the step replaces the key's usual effect.
        EXPECT_EQ(screen->events, QStringList({"KillFocus:A"})) << "a step, no Return";
        press(a, Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return screen->events == QStringList({"Click:OK"}); }));
        glob::userOptions()->useEnter2Tab = before;
    }
    // The window is deleted while form is still in scope, because its fields use the records kept
    // there.
    delete frame;
}

} // namespace

namespace {

// A window with a field above a notebook of three pages, one field each
// (two on the first), as the generator builds them.
class PageKeys : public NoteBookTest
{
protected:
    // The base class comes first, as it provides the window the field and the notebook are put
    // into. The dialog control is invalidated last, when all pages and fields exist.
    void SetUp() override
    {
        NoteBookTest::SetUp();
        head = form.field(GetParam(), frame, "Kopf", QRect(10, 10, 160, 24));
        book = makeNoteBook(QRect(10, 44, 480, 280));
        a = addPage(book, "Adresse");
        b = addPage(book, "Bank");
        c = addPage(book, "Konto");
        name = addField(a, "Name", 10);
        ort = addField(a, "Ort", 44);
        iban = addField(b, "Iban", 10);
        saldo = addField(c, "Saldo", 10);
        book->updateTabBarVisibility();
        book->show();
        frame->invalidateDialogControl();
    }

    s3NoteBook* book = nullptr;
    s3NoteBookPage *a = nullptr, *b = nullptr, *c = nullptr;
    s3IWidget *head = nullptr, *name = nullptr, *ort = nullptr, *iban = nullptr, *saldo = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, PageKeys, ::testing::Values(Look::Qt, Look::Native), lookParamName);

// The steps form a chain: each field that starts a step lies on the page the step before has
// opened, except Kopf, which is always visible. The pages run a, b, c, a, c, b, a, b, so a step
// can't be moved or removed alone.
TEST_P(PageKeys, PageKeysTurnTheNotebookCyclicallyAndTheFocusGoesIntoThePage)
{
    ASSERT_EQ(book->currentPage(), a);
    struct Step
    {
        const char* what;
        s3IWidget* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        s3NoteBookPage* page;
        s3IWidget* focus;
    } steps[] = {
        {"Page Down from the second field goes to the next page's first field", ort, Qt::Key_PageDown, {}, b, iban},
        {"and on", iban, Qt::Key_PageDown, {}, c, saldo},
        {"Page Down on the last page comes back to the first", saldo, Qt::Key_PageDown, {}, a, name},
        {"Page Up on the first page goes to the last", name, Qt::Key_PageUp, {}, c, saldo},
        {"Page Up goes back", saldo, Qt::Key_PageUp, {}, b, iban},
        {"with Ctrl as well", iban, Qt::Key_PageUp, Qt::ControlModifier, a, name},
        {"a field outside the notebook turns the window's notebook", head, Qt::Key_PageDown, {}, b, iban},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        focus(s.from);
        model->events.clear();
        QTest::keyClick(inputWidget(s.from), s.key, s.modifiers);
        EXPECT_EQ(book->currentPage(), s.page) << book->currentPage()->text().toStdString();
        EXPECT_TRUE(focusOn(s.focus)) << "focus on " << s3WidgetTraceName(frame->newFocus()).toStdString();
        // Exactly one page may be shown; checking all three catches an old page left visible under
        // the new one.
        for (s3NoteBookPage* p : {a, b, c})
            EXPECT_EQ(p->isHidden(), p != s.page) << p->text().toStdString();
        EXPECT_FALSE(model->events.isEmpty()) << "the field the focus left reports it";
        EXPECT_TRUE(model->events.contains(QStringLiteral("KillFocus:") + s.from->name()))
            << model->events.join(QLatin1Char(' ')).toStdString();
    }
    // A page taken out of the notebook is passed over, both ways.
    ASSERT_TRUE(book->noteBookBase()->hidePage(c));
    // The chain above ended on page b. With c taken out, Page Down from b has only a to go to, and
    // Page Up from a comes to b instead of c.
    focus(iban);
    QTest::keyClick(inputWidget(iban), Qt::Key_PageDown);
    EXPECT_EQ(book->currentPage(), a);
    EXPECT_TRUE(focusOn(name));
    QTest::keyClick(inputWidget(name), Qt::Key_PageUp);
    EXPECT_EQ(book->currentPage(), b);
    EXPECT_TRUE(focusOn(iban));
}

TEST_P(PageKeys, AFieldThatKeepsItsPageKeysPassesOnlyCtrlPageToTheWindow)
{
    // As an editor keeps its page keys and a multi-line field its Return:
    // what the field leaves unused reaches neither the page nor the window.
    s3GetInputHandler(ort)->setPageKeysToWindow(false);
    s3GetInputHandler(ort)->setReturnToWindow(false);
    focus(ort);
    model->events.clear();
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Return}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(inputWidget(ort), key);
        // Pending events are run first, so that a page change or focus move merely posted by the
        // key would show up in the checks below.
        QCoreApplication::processEvents();
        EXPECT_EQ(book->currentPage(), a) << "the key stays in the field";
        EXPECT_TRUE(ort->hasFocus());
        EXPECT_TRUE(model->events.isEmpty()) << model->events.join(QLatin1Char(' ')).toStdString();
    }
    // Ctrl with the page key gets through although both settings are still off, so the user can
    // leave the page from such a field.
    QTest::keyClick(inputWidget(ort), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(book->currentPage(), b);
    EXPECT_TRUE(focusOn(iban));
}

TEST_P(PageKeys, ThePageTurnsWhileEventsAreOffAndTheFocusFollowsLater)
{
    focus(name);
    frame->stopEvents();
    // False means down: from page a the notebook goes to b, where up would have gone to c. The
    // result tells whether a notebook was turned. The page changes at once, while the focus has to
    // wait for startEvents.
    EXPECT_TRUE(frame->processPageUpDownKeyPressed(name, false)) << "the page keys are not gated";
    EXPECT_EQ(book->currentPage(), b);
    frame->startEvents(false);
    EXPECT_TRUE(focusOn(iban)) << "focus on " << s3WidgetTraceName(frame->newFocus()).toStdString();

    // A window without notebook leaves the key alone.
    auto* plain = new RecordingModel;
    s3DocWindow* other = makeBoundFrame(GetParam(), plain, QRect(200, 200, 300, 200));
    FormWidgets fields;
    s3IWidget* only = fields.field(GetParam(), other, "Nur", QRect(10, 10, 150, 24));
    other->requestFocus(only, Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return only->hasFocus(); }));
    // False tells the caller that no notebook took the key.
    EXPECT_FALSE(other->processPageUpDownKeyPressed(only, false));
    QTest::keyClick(inputWidget(only), Qt::Key_PageDown);
    EXPECT_TRUE(only->hasFocus());
    delete other;
}

} // namespace
