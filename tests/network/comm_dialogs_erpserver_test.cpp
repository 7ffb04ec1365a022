// Dialogs the stand-in ERP server asks for while a screen waits on its call:
// the box is a real modal window over the screen, the button pressed goes back
// as the answer, and the screen takes user input again afterwards.

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "frame/s3modalityhelper.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <erpserver.h>

#include <shared/s3services.h>

#include <core/s3session.h>
#include <core/s3testflagset.h>

#include <platform/qtwindow.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// A screen: it waits on its call and takes input again once the answer is read.
class ScreenModel : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    void endServiceUX(int requestCode) override
    {
        ends.append(requestCode);
        if (requestCode == 11) {
            s3String text;
            R_socket_connect(this, connected, text);
        }
        if (requestCode == 12)
            answerRead = R_anwendungFinish(this);
        if (aktFrame() != nullptr && !aktFrame()->eventsOn())
            startEvents(false);
    }
    QVector<int> ends;
    bool connected = false;
    bool answerRead = false;
};

s3DocWindow* topLevelDialog(const QString& dialogName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
            if (frame->dialogName() == dialogName && frame->isVisible())
                return frame;
    return nullptr;
}

// The widget a click on w lands on: the native control, or the Qt widget.
QWidget* clickTarget(s3IWidget* w)
{
    return w->isNativeWindows() ? QControlFromWindow(reinterpret_cast<HWND>(w->winId())) : w->qWidget();
}


class DialogsErpServer : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        s3InstallClientServiceHost();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(2000);
        m_lookFlag = GetParam() ? 492 : 491;
        glob::testFlags()->insert(m_lookFlag);
        glob::session()->setLoginName(s3Literal("clerk"));
        glob::session()->setPassword(s3Literal("Kennwort-1"));
        glob::session()->setUserCode(s3String());
        QString error;
        const QString users = m_dir.filePath(QStringLiteral("users"));
        ASSERT_TRUE(erpUsersFile::addUser(users, QStringLiteral("clerk"), QStringLiteral("Kennwort-1"), &error))
            << qPrintable(error);
        m_shared = std::make_shared<erpShared>();
        ASSERT_TRUE(m_shared->users.load(users, &error)) << qPrintable(error);
    }
    void TearDown() override
    {
        s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
        glob::testFlags()->remove(m_lookFlag);
        s3SetServiceHost(nullptr);
    }
    void start(const QString& scenario)
    {
        QString error;
        m_shared->scenario = std::make_unique<erpScenario>();
        ASSERT_TRUE(m_shared->scenario->parse(scenario, &error)) << qPrintable(error);
        m_server = std::make_unique<erpServer>(m_shared);
        ASSERT_TRUE(m_server->listen(0, &error)) << qPrintable(error);
    }

    int m_lookFlag = 0;
    QTemporaryDir m_dir;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
};

std::string lookName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "native" : "Qt";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, DialogsErpServer, ::testing::Values(false, true), lookName);

TEST_P(DialogsErpServer, AMessageBoxDuringACallAnswersTheButtonPressedAndTheScreenTakesInputAgain)
{
    const struct
    {
        const char* buttons;
        const char* press; // a button's name, or "" to close the window
        int termButton;
    } cases[] = {
        {"BU_NO_YES", "ID_YES", 1},
        {"BU_NO_YES", "ID_NO", 0},
        {"BU_YES_NO_CANCEL", "ID_CANCEL", -1},
        {"BU_OK", "ID_OK", 1},
        {"BU_OK_CANCEL", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.buttons) + " " + c.press);
        start(QStringLiteral("expect anwendungFinish\n"
                             "  send dialogBox titel=Frage inhalt=\"Weiter buchen?\" buttons=%1\n"
                             "  expect dialogBox termButton=%2\n"
                             "send anwendungFinish\n"
                             "expect close\n")
                  .arg(QLatin1String(c.buttons))
                  .arg(c.termButton));
        connection con(7);
        auto* screen = new ScreenModel(&con);
        QPointer<s3DocWindow> screenFrame = new s3DocWindow(screen, s3DocWindow::NormalWindow, 0, GetParam());
        screenFrame->show();

        do_send_socket_connect(screen, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        ASSERT_TRUE(waitFor([&] { return screen->ends.contains(11); }));
        ASSERT_TRUE(screen->connected);
        do_send_anwendungFinish(screen, 12);
        EXPECT_FALSE(screenFrame->eventsOn()) << "the screen waits on its call";

        s3DocWindow* box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = topLevelDialog(QStringLiteral("SERVER_DO_dialogBox"))) != nullptr; }));
        EXPECT_EQ(box->isNativeWindows(), GetParam());
        ASSERT_NE(box->modalityHelper(), nullptr) << "the box is modal";
        EXPECT_EQ(box->modalityHelper()->parentFrame(), screenFrame.data()) << "over the waiting screen";
        EXPECT_FALSE(screenFrame->eventsOn());
        QPointer<s3DocWindow> boxGuard(box);
        if (*c.press) {
            s3IWidget* button = nullptr;
            for (QObject* o : box->qObject()->findChildren<QObject*>(QLatin1String(c.press)))
                if ((button = s3IWidgetOf(o)) != nullptr)
                    break;
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(clickTarget(button), Qt::LeftButton);
        } else {
            box->qWidget()->close();
        }

        ASSERT_TRUE(waitFor([&] { return screen->ends.contains(12); }));
        EXPECT_TRUE(screen->answerRead);
        EXPECT_TRUE(screenFrame->eventsOn()) << "the screen takes input again";
        EXPECT_TRUE(waitFor([&] { return boxGuard.isNull(); })) << "the box goes with its answer";
        EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
        delete screenFrame.data();
        m_server.reset();
    }
}
