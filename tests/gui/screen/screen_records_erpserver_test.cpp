// Record screens as a clerk uses them, in both looks, against the stand-in
// server with its SQLite records: a customer changed and saved is there when
// reopened; a save the server refuses shows its message and keeps the input;
// closing a changed record asks; a second session finds the record locked;
// a connection that drops names the input the server never got.
#include "record_screen_support.h"

#include <core/s3language.h>

#include <QClipboard>

#include "dialog/s3messagebox.h"
#include "widget/s3iwidget.h"

#include <core/s3messagedictionary.h>

using namespace erpIds;

namespace {

class RecordScreens : public RecordScreenTest
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, RecordScreens, ::testing::Values(Look::Qt, Look::Native), recordLookName);

QString storedName(erpDatabase& db, qint64 number)
{
    erpRecord record;
    db.read(erpKind::Customer, number, &record);
    return record.header.value(CustName);
}

} // namespace

TEST_P(RecordScreens, AChangedCustomerIsSavedAndShownWhenReopened)
{
    Session* session = nullptr;
    dbEventModel* screen = open("KUNDE 10001 AENDERN", &session);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->screenMode(), 4);
    EXPECT_EQ(field(screen, "NAME")->text(), storedName(records(), 10001)) << "the server's values are shown";
    EXPECT_TRUE(field(screen, "KDNR")->isReadOnly()) << "the key is never changed";
    screenshot(screen->aktFrame(), GetParam() == Look::Qt ? "customer.qt.png" : "customer.native.png");

    ASSERT_TRUE(typeInto(screen, "NAME", QStringLiteral("Hansa Holzhandel GmbH")));
    EXPECT_EQ(storedName(records(), 10001) == QLatin1String("Hansa Holzhandel GmbH"), false) << "not before the save";
    ASSERT_TRUE(click(screen, "FileSaveClose"));
    ASSERT_TRUE(commandDone(session)) << "saving closes the screen";
    EXPECT_EQ(storedName(records(), 10001), QStringLiteral("Hansa Holzhandel GmbH"));

    dbEventModel* again = open("KUNDE 10001");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->screenMode(), 3);
    EXPECT_EQ(field(again, "NAME")->text(), QStringLiteral("Hansa Holzhandel GmbH"));
    EXPECT_TRUE(field(again, "NAME")->isReadOnly()) << "a record shown is not changed";
}

TEST_P(RecordScreens, ARefusedSaveShowsTheServersMessageAndKeepsTheInput)
{
    Session* session = nullptr;
    dbEventModel* screen = open("KUNDE 10002 AENDERN", &session);
    ASSERT_NE(screen, nullptr);
    erpRecord before;
    ASSERT_TRUE(records().read(erpKind::Customer, 10002, &before));
    ASSERT_TRUE(typeInto(screen, "KREDIT", QStringLiteral("-500")));
    EXPECT_EQ(field(screen, "KREDIT")->text(), QStringLiteral("-500.00")) << "the field shows the server's amount";
    ASSERT_TRUE(typeInto(screen, "ORT", QStringLiteral("Bremerhaven")));

    ASSERT_TRUE(click(screen, "FileSaveClose"));
    s3DocWindow* box = waitForBox("SERVER_DO_errorMessage");
    ASSERT_NE(box, nullptr) << "the server's message comes up";
    EXPECT_TRUE(boxText(box).contains(QStringLiteral("Kreditlimit"))) << qPrintable(boxText(box));
    ASSERT_TRUE(clickNamed(box, QStringLiteral("ID_OK")));
    ASSERT_TRUE(waitFor([&] { return screen->isAktFrameEventsOn(); }));

    EXPECT_EQ(screen->closeState(), 0) << "the screen stays and can be closed later";
    EXPECT_EQ(field(screen, "KREDIT")->text(), QStringLiteral("-500.00"));
    EXPECT_EQ(field(screen, "ORT")->text(), QStringLiteral("Bremerhaven"));
    erpRecord unchanged;
    ASSERT_TRUE(records().read(erpKind::Customer, 10002, &unchanged));
    EXPECT_EQ(unchanged.header, before.header) << "nothing was written";

    ASSERT_TRUE(typeInto(screen, "KREDIT", QStringLiteral("500")));
    ASSERT_TRUE(click(screen, "FileSaveClose"));
    ASSERT_TRUE(commandDone(session));
    erpRecord saved;
    ASSERT_TRUE(records().read(erpKind::Customer, 10002, &saved));
    EXPECT_EQ(saved.header.value(CustCredit), QStringLiteral("500.00"));
    EXPECT_EQ(saved.header.value(CustCity), QStringLiteral("Bremerhaven")) << "the input of before the refusal is saved too";
}

TEST_P(RecordScreens, ClosingAChangedRecordAsks)
{
    struct Case
    {
        const char* button;
        bool closes;
        bool saved;
    };
    const Case cases[] = {{"ID_CANCEL", false, false}, {"ID_NO", true, false}, {"ID_YES", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Session* session = nullptr;
        dbEventModel* screen = open("KUNDE 10003 AENDERN", &session);
        ASSERT_NE(screen, nullptr);
        const QString name = QStringLiteral("Geaendert %1").arg(QLatin1String(c.button));
        ASSERT_TRUE(typeInto(screen, "NAME", name));
        screen->aktFrame()->qWidget()->window()->close();
        s3DocWindow* question = waitForBox("SERVER_DO_dialogBox");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(clickNamed(question, QString::fromLatin1(c.button)));
        if (c.closes) {
            ASSERT_TRUE(commandDone(session));
        } else {
            ASSERT_TRUE(waitFor([&] { return screen->isAktFrameEventsOn(); }));
            EXPECT_EQ(field(screen, "NAME")->text(), name) << "the typed text stays";
            // The clerk decides differently: the screen closes again on request.
            ASSERT_TRUE(click(screen, "FileAbort"));
            question = waitForBox("SERVER_DO_dialogBox");
            ASSERT_NE(question, nullptr);
            ASSERT_TRUE(clickNamed(question, QStringLiteral("ID_NO")));
            ASSERT_TRUE(commandDone(session));
        }
        EXPECT_EQ(storedName(records(), 10003) == name, c.saved);
    }
}

TEST_P(RecordScreens, ASecondSessionFindsTheRecordLockedAndShowsIt)
{
    Session* first = nullptr;
    dbEventModel* editing = open("AUFTRAG 50005 AENDERN", &first);
    ASSERT_NE(editing, nullptr);
    ASSERT_EQ(editing->screenMode(), 4);

    // The second session's screen comes after the server's message on the lock.
    Session* second = nullptr;
    QPointer<dbEventModel> viewing;
    s3DocWindow* box = nullptr;
    second = connectSession();
    ASSERT_NE(second, nullptr);
    do_send_komInterpret(second->model, 20, s3Literal("AUFTRAG 50005 AENDERN"), true);
    box = waitForBox("SERVER_DO_errorMessage");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(boxText(box).contains(QStringLiteral("clerk"))) << qPrintable(boxText(box));
    ASSERT_TRUE(clickNamed(box, QStringLiteral("ID_OK")));
    ASSERT_TRUE(waitFor([&] {
        for (s3EventModel* m : s3EventModel::allModels())
            if (auto* s = s3AsDbEventModel(m); s && s != editing && s->aktFrame() && s->isAktFrameEventsOn())
                viewing = s;
        return !viewing.isNull();
    }));
    EXPECT_EQ(viewing->screenMode(), 3) << "shown, not changed";
    EXPECT_TRUE(field(viewing, "NOTIZ")->isReadOnly());

    // Once the first clerk is done, the second one may change the order.
    ASSERT_TRUE(click(editing, "FileAbort"));
    ASSERT_TRUE(commandDone(first));
    viewing->aktFrame()->triggerMenuAction(s3Literal("FileEdit"), false);
    ASSERT_TRUE(waitFor([&] { return viewing->isAktFrameEventsOn() && viewing->screenMode() == 4; }));
    EXPECT_FALSE(field(viewing, "NOTIZ")->isReadOnly());
    ASSERT_TRUE(click(viewing, "FileAbort"));
    ASSERT_TRUE(commandDone(second));
}

TEST_P(RecordScreens, ADroppedConnectionNamesTheInputThatDidNotArrive)
{
    dbEventModel* screen = open("KUNDE 10004 AENDERN");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(typeInto(screen, "TELEFON", QStringLiteral("0421 555123")));
    m_shared->dropScreenConnection = true;
    s3IWidget* name = field(screen, "NAME");
    QWidget* input = inputWidget(name);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(input, QStringLiteral("Verloren GmbH"));
    QTest::keyClick(input, Qt::Key_Tab);
    s3DocWindow* box = waitForBox("APP_KILLTHREAD");
    ASSERT_NE(box, nullptr);
    const QString text = boxText(box);
    EXPECT_TRUE(text.contains(QStringLiteral("Verloren GmbH"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("0421 555123"))) << "the change the server held unsaved is named too";
    // Each field under the name the screen shows it by, not the layout's own.
    const bool english = s3CurrentLanguage() == QLatin1String("E");
    EXPECT_TRUE(text.contains(english ? QStringLiteral("Phone: \"0421 555123\"") : QStringLiteral("Telefon: \"0421 555123\"")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Name: \"Verloren GmbH\""))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("TELEFON"))) << qPrintable(text);
    // The clerk can copy the list from the box.
    QApplication::clipboard()->clear();
    QTest::keyClick(shownWidget(box)->window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([] { return QApplication::clipboard()->text().contains(QStringLiteral("Verloren GmbH")); }))
        << qPrintable(QApplication::clipboard()->text());
    EXPECT_NE(storedName(records(), 10004), QStringLiteral("Verloren GmbH"));
}
