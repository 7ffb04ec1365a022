// The object history as record screens against the stand-in server fill it:
// a header update of an order brings its screen and its order to the front
// again even when nothing else changed, whether another screen or another
// order of the same screen was shown after it; the identity field and the
// title name the order as the server last described it.
#include "record_screen_support.h"

#include "widget/s3iwidget.h"

#include <core/s3objecthistory.h>
#include <core/s3useroptions.h>

namespace {

class ObjectHistory : public RecordScreenTest
{
protected:
    void SetUp() override
    {
        RecordScreenTest::SetUp();
        glob::userOptions()->useObjectHistory = true;
        s3ObjectHistory::instance()->clear();
        s3ObjectHistory::instance()->setMaxMasks(0);
    }
    void TearDown() override
    {
        s3ObjectHistory::instance()->clear();
        RecordScreenTest::TearDown();
    }

    // The history's screens, newest first, each with its objects' numbers.
    static QStringList history()
    {
        QStringList out;
        s3ObjectHistory* h = s3ObjectHistory::instance();
        for (const s3String& screen : h->screens()) {
            s3ObjectList objects;
            h->objectHistory(screen.toInt(), objects);
            QStringList numbers;
            for (const s3DbObjectDescriptor& o : objects)
                numbers << o.number();
            out << screen + QLatin1Char(':') + numbers.join(QLatin1Char(','));
        }
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ObjectHistory, ::testing::Values(Look::Qt, Look::Native),
                         recordLookName);

struct OrderCase
{
    const char* name;
    // Opened in this order (records of their own: a record stays locked while
    // its session lasts); the change goes to the order.
    QVector<const char*> commands;
    // The customer typed into the order the second time; the first time its
    // own customer is typed with a leading zero, so that the header names the
    // order word for word as before.
    const char* customer;
    // The screens the history holds: two orders share their screen's list.
    int screensInHistory;
};

const OrderCase kOrders[] = {
    {"a customer's screen shown after the order",
     {"AUFTRAG 50011 AENDERN", "KUNDE 10003 AENDERN"},
     "10002",
     2},
    {"another order shown after it",
     {"AUFTRAG 50012 AENDERN", "AUFTRAG 50013 AENDERN"},
     "10004",
     1},
    {"the order shown last", {"KUNDE 10005 AENDERN", "AUFTRAG 50014 AENDERN"}, "10006", 2},
};

} // namespace

TEST_P(ObjectHistory, AHeaderUpdateBringsTheOrderToTheFrontEvenWhenNothingElseChanged)
{
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.name);
        s3ObjectHistory::instance()->clear();
        s3ObjectHistory::instance()->setMaxMasks(0);
        QVector<dbEventModel*> screens;
        for (const char* command : c.commands) {
            screens.append(open(QString::fromLatin1(command)));
            ASSERT_NE(screens.last(), nullptr) << command;
        }
        dbEventModel* order = screens.at(
            QLatin1String(c.commands.first()).startsWith(QLatin1String("AUFTRAG")) ? 0 : 1);
        const QString orderScreen = QString::number(order->screenNumber());
        const QString number = order->currentObject().number();
        ASSERT_FALSE(number.isEmpty());
        const QStringList opened = history();
        ASSERT_EQ(opened.size(), c.screensInHistory) << qPrintable(opened.join(' '));

        // The clerk goes back to the order's window. Each change's answer asks
        // for the header; its object is the order.
        QWidget* orderWindow = shownWidget(order->aktFrame())->window();
        orderWindow->activateWindow();
        ASSERT_TRUE(waitFor([orderWindow] { return orderWindow->isActiveWindow(); }));
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const int unsaved = s3ObjectHistory::instance()->unsavedCount();
            const QString typed = round == 0 ? QLatin1Char('0') + field(order, "KUNDE")->text()
                                             : QString::fromLatin1(c.customer);
            const qint64 customerNumber = typed.toLongLong();
            ASSERT_TRUE(typeInto(order, "KUNDE", typed));
            const QStringList now = history();
            ASSERT_FALSE(now.isEmpty());
            EXPECT_TRUE(now.first().startsWith(orderScreen + QLatin1Char(':') + number))
                << qPrintable(now.join(' '));
            EXPECT_EQ(now.size(), opened.size()) << "no screen added or lost";
            EXPECT_EQ(now.join(' ').count(number), 1) << "the order is named once";
            EXPECT_GT(s3ObjectHistory::instance()->unsavedCount(), unsaved)
                << "the update counts towards saving";
            erpRecord customer;
            ASSERT_TRUE(records().read(erpKind::Customer, customerNumber, &customer));
            const QString text =
                number + QLatin1Char(' ') + customer.header.value(erpIds::CustName);
            EXPECT_EQ(QString(order->currentObject().text()), text);
            EXPECT_TRUE(QString(order->aktFrame()->title())
                            .endsWith(QStringLiteral("  [") + text + QLatin1Char(']')))
                << qPrintable(order->aktFrame()->title());
        }
        for (dbEventModel* s : screens)
            for (s3DocWindow* frame : s->allFrames())
                delete frame;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
