// A control's underlined letter reaches the control in the windows the clerk
// works in, also where a menu title of the window begins with the same letter:
// Alt with the letter presses the button or moves to the field behind the
// caption, and opens no menu. The letter is the one the window shows.
#include "record_screen_support.h"
#include "../letters_support.h"

#include "gdi/s3commonstyle.h"
#include "widget/s3iwidget.h"

#include <core/s3systemqueries.h>

#include <platform/qtmenu.h>
#include <platform/winmenu.h>

#include <QStyleFactory>

#include <functional>

namespace {

class ControlLetters : public TableScreenTest
{
protected:
    // The program's Qt look: its style words set flag 490, with which the
    // captions keep their letters, and its own style draws them.
    void SetUp() override
    {
        TableScreenTest::SetUp();
        if (GetParam() == Look::Qt) {
            glob::testFlags()->insert(490);
            m_styleBefore = QApplication::style()->objectName();
            QApplication::setStyle(new s3CommonStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        }
    }
    void TearDown() override
    {
        SetMenuLoopHook({});
        TableScreenTest::TearDown();
        if (!m_styleBefore.isEmpty())
            QApplication::setStyle(QStyleFactory::create(m_styleBefore));
    }
    QString m_styleBefore;

    static bool onToolBar(s3IWidget* w)
    {
        for (; w != nullptr; w = w->parentIWidget())
            if (w->toToolBar() != nullptr)
                return true;
        return false;
    }

    // The control of the window (not of its tool bar) whose text, without its marker, is `text`.
    static s3IWidget* controlShowing(s3EventModel* screen, const QString& text)
    {
        for (QObject* object : screen->aktFrame()->qObject()->findChildren<QObject*>()) {
            s3IWidget* w = s3IWidgetOf(object);
            if (w == nullptr || w->toDocWindow() != nullptr || onToolBar(w))
                continue;
            s3String plain = w->text();
            s3RemoveMnemonics(plain);
            if (plain == text)
                return w;
        }
        return nullptr;
    }

    static bool searchEnded(dbObjektwahlEventModel* screen)
    {
        return waitFor([&] {
            return !screen->isSearching() && screen->isAktFrameEventsOn() && screen->aktFrame()->heldInputCount() == 0;
        });
    }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ControlLetters, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

TEST_P(ControlLetters, ReachTheControlAlsoWhereAMenuTitleSharesTheLetter)
{
    struct LetterCase
    {
        const char* what;
        QString command; // in the language
        const char* language;
        // Run before the key; false stops the case.
        std::function<bool(dbEventModel*)> prepare;
        const char* control; // its text without the marker
        // What the control does once the key has reached it.
        std::function<bool(dbEventModel*, Session*)> reached;
    };
    const auto rows = [](dbEventModel* screen) { return static_cast<dbObjektwahlEventModel*>(screen)->resultTable()->rowCount(); };
    const auto focusOn = [](const char* name) {
        return [name](dbEventModel* screen, Session*) {
            s3IWidget* target = field(screen, name);
            return target != nullptr && waitFor([target] { return target->hasFocus(); }, 3000);
        };
    };
    int rowsBefore = 0;
    const LetterCase cases[] = {
        {"the search's Search button and its Search menu", QStringLiteral("KUNDE"), "E", nullptr, "Search",
         [&](dbEventModel* screen, Session*) {
             return searchEnded(static_cast<dbObjektwahlEventModel*>(screen)) && rows(screen) > 0;
         }},
        {"the search's Continue button and its Object menu", QStringLiteral("KUNDE"), "E",
         [&](dbEventModel* screen) {
             auto* selection = static_cast<dbObjektwahlEventModel*>(screen);
             if (!click(screen, "FindStartSearch") || !searchEnded(selection) || !selection->moreAvailable())
                 return false;
             rowsBefore = rows(screen);
             return true;
         },
         "Continue",
         [&](dbEventModel* screen, Session*) {
             return searchEnded(static_cast<dbObjektwahlEventModel*>(screen)) && rows(screen) > rowsBefore;
         }},
        {"the customer's E-mail caption and the Edit menu", QStringLiteral("KUNDE 10002 AENDERN"), "E", nullptr, "E-mail:",
         focusOn("EMAIL")},
        {"the German customer's Abbrechen button and the Bearbeiten menu", QStringLiteral("KUNDE 10002 AENDERN"), "D", nullptr,
         "Abbrechen", [this](dbEventModel*, Session* session) { return commandDone(session); }},
        {"the German order's Datum caption and the Datei menu", QStringLiteral("AUFTRAG 50004 AENDERN"), "D", nullptr, "Datum:",
         focusOn("DATUM")},
    };
    for (const LetterCase& c : cases) {
        SCOPED_TRACE(c.what);
        setLanguage(c.language);
        Session* session = nullptr;
        dbEventModel* screen = open(c.command, &session);
        ASSERT_NE(screen, nullptr);
        if (c.prepare) {
            ASSERT_TRUE(c.prepare(screen));
        }
        s3IWidget* control = controlShowing(screen, QString::fromUtf8(c.control));
        ASSERT_NE(control, nullptr);
        const QString shown = control->text();
        const QChar letter = s3GetMnemonic(shown);
        ASSERT_FALSE(letter.isNull()) << qPrintable(shown);
        // A menu the key opens instead is closed again, and counted.
        int menusOpened = 0;
        SetMenuLoopHook([&] {
            ++menusOpened;
            EndMenu();
        });
        QTest::keyClick(QApplication::focusWidget(), letter.toLower().toLatin1(), Qt::AltModifier);
        QCoreApplication::processEvents();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++menusOpened;
            popup->close();
        }
        SetMenuLoopHook({});
        EXPECT_EQ(menusOpened, 0) << "Alt+" << qPrintable(QString(letter)) << " opened a menu";
        EXPECT_TRUE(c.reached(screen, session))
            << "Alt+" << qPrintable(QString(letter)) << " reached " << qPrintable(shown);
        if (!session->model->ends.contains(20)) {
            screen->aktFrame()->qWidget()->window()->close();
            ASSERT_TRUE(commandDone(session));
        }
    }
}

// The windows as the clerk sees them with their letters, German and English:
// the search, the customer and the order, as the server fills them. No two
// things of a window, menu titles and controls, share a letter.
TEST_P(ControlLetters, PicturesOfTheSearchTheCustomerAndTheOrder)
{
    const struct
    {
        const char* command;
        const char* name;
    } windows[] = {{"KUNDE", "search"}, {"KUNDE 10002 AENDERN", "customer"}, {"AUFTRAG 50004 AENDERN", "order"}};
    for (const char* language : {"D", "E"}) {
        for (const auto& w : windows) {
            SCOPED_TRACE(std::string(w.name) + " " + language);
            setLanguage(language);
            Session* session = nullptr;
            dbEventModel* screen = open(QString::fromLatin1(w.command), &session);
            ASSERT_NE(screen, nullptr);
            const QStringList texts = letters::windowTexts(screen->aktFrame());
            EXPECT_GE(texts.size(), 5) << "the menu titles and the controls with letters";
            const QStringList shared = letters::windowLetterClashes(screen->aktFrame(), QString::fromLatin1(w.name));
            EXPECT_TRUE(shared.isEmpty()) << qPrintable(shared.join(QLatin1Char('\n')));
            picture(screen, QStringLiteral("letters.%1.%2.%3.png")
                                .arg(QLatin1String(w.name), QLatin1String(language),
                                     GetParam() == Look::Qt ? QStringLiteral("qt") : QStringLiteral("native"))
                                .toUtf8()
                                .constData());
            screen->aktFrame()->qWidget()->window()->close();
            ASSERT_TRUE(commandDone(session));
        }
    }
}
