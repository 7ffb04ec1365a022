// Every refusal of the stand-in server that names a field leaves the cursor
// there once the clerk has read the message, in both looks: the refused save
// (the field the server's rule points at, which may come before the button the
// clerk pressed, or the field the clerk pressed F12 in) and the refused field
// change (the field just left). What the clerk types next replaces the
// field's text.
#include "record_screen_support.h"

#include "widget/s3iwidget.h"
#include "widget/table/s3table.h"

#include <cstring>

namespace {

class Refusals : public TableScreenTest
{
protected:
    // The columns of the order screen's table, left to right.
    enum Column { Pos,
                  Article,
                  Text,
                  Quantity };

    // Answers the server's message with Return, as a clerk does; false when none came.
    static bool answerMessage()
    {
        s3DocWindow* box = waitForBox("SERVER_DO_errorMessage");
        if (box == nullptr)
            return false;
        QWidget* shown = shownWidget(box)->window();
        if (!waitFor([shown] { return shown->isActiveWindow(); }))
            return false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return waitFor([] { return shownBox("SERVER_DO_errorMessage") == nullptr; });
    }

    // Types into a field as a clerk does, a click into it, all marked, the
    // text (nothing: the old text deleted), then Tab, or F12 to save at once;
    // false when the screen takes no input again (a message of the server is
    // answered on the way).
    static bool typeAndLeave(dbEventModel* screen, const char* name, const QString& text, bool refused,
                             Qt::Key leaveBy = Qt::Key_Tab)
    {
        QWidget* input = inputWidget(field(screen, name));
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        else
            QTest::keyClicks(input, text);
        QTest::keyClick(input, leaveBy);
        if (refused && !answerMessage())
            return false;
        if (!waitFor([screen] { return screen->isAktFrameEventsOn(); }))
            return false;
        // What the answer posted (the focus moves) is handled, as it is between a clerk's keys.
        QCoreApplication::processEvents();
        return true;
    }

    // Closes the screen without saving, so that the next case starts from the
    // stored record: a change still refused is answered, the question with No.
    static bool closeWithoutSaving(dbEventModel* screen, Session* session)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QPointer<dbEventModel> alive(screen);
            if (!alive.isNull() && alive->isAktFrameEventsOn())
                alive->aktFrame()->qWidget()->window()->close();
            s3DocWindow* box = nullptr;
            waitFor([&] {
                return (box = shownBox("SERVER_DO_dialogBox")) != nullptr || (box = shownBox("SERVER_DO_errorMessage")) != nullptr ||
                       session->model->ends.contains(20);
            });
            if (session->model->ends.contains(20))
                return true;
            const bool question = box != nullptr && box->dialogName() == QLatin1String("SERVER_DO_dialogBox");
            if (box != nullptr && !clickNamed(box, question ? QStringLiteral("ID_NO") : QStringLiteral("ID_OK")))
                return false;
            if (waitFor([&] { return session->model->ends.contains(20); }, 1000))
                return true;
        }
        return false;
    }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, Refusals, ::testing::Values(Look::Qt, Look::Native), recordLookName);

// What is refused, and how the clerk came to it.
enum class Refused {
    Change,          // the field change, on leaving the field by Tab
    SaveByButton,    // the save, by a click on its button after Tab
    SaveByKeyInField // the save, by F12 while the cursor stays in the field
};

struct Refusal
{
    const char* what;
    const char* command;
    const char* field; // the field typed into, or null for the cell below
    int column;        // the order's cell in the first row
    const char* input;
    Refused refused;
};

const Refusal kRefusals[] = {
    {"a negative credit limit", "KUNDE 10002 AENDERN", "KREDIT", -1, "-500", Refused::SaveByButton},
    {"a negative credit limit saved by F12", "KUNDE 10002 AENDERN", "KREDIT", -1, "-500", Refused::SaveByKeyInField},
    {"a customer without a name", "KUNDE 10002 AENDERN", "NAME", -1, "", Refused::SaveByButton},
    {"a credit limit that is no amount", "KUNDE 10002 AENDERN", "KREDIT", -1, "1.2.3", Refused::Change},
    {"an article without a description", "ARTIKEL 1 AENDERN", "BEZ", -1, "", Refused::SaveByButton},
    {"a negative price", "ARTIKEL 1 AENDERN", "PREIS", -1, "-1", Refused::SaveByButton},
    {"a negative price saved by F12", "ARTIKEL 1 AENDERN", "PREIS", -1, "-1", Refused::SaveByKeyInField},
    {"an order's customer that does not exist", "AUFTRAG 50004 AENDERN", "KUNDE", -1, "99999", Refused::Change},
    {"an order row's article that does not exist", "AUFTRAG 50004 AENDERN", nullptr, 1, "X-9", Refused::Change},
    {"an order row's quantity of 0", "AUFTRAG 50004 AENDERN", nullptr, 3, "0", Refused::SaveByButton},
};

} // namespace

TEST_P(Refusals, PutTheCursorOnTheFieldTheyName)
{
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.what);
        Session* session = nullptr;
        dbEventModel* screen = open(QString::fromLatin1(r.command), &session);
        ASSERT_NE(screen, nullptr);
        s3Table* table = s3IWidget::toTable(field(screen, "positionen"));
        const bool byKey = r.refused == Refused::SaveByKeyInField;
        if (r.field != nullptr) {
            ASSERT_TRUE(typeAndLeave(screen, r.field, QString::fromLatin1(r.input), r.refused != Refused::SaveByButton,
                                     byKey ? Qt::Key_F12 : Qt::Key_Tab));
        } else {
            ASSERT_NE(table, nullptr);
            clickCell(table, 0, r.column);
            typeKeys(QString::fromLatin1(r.input));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (r.refused == Refused::Change) {
                ASSERT_TRUE(answerMessage()) << "the server refuses the change";
            }
            ASSERT_TRUE(waitFor([screen] { return screen->isAktFrameEventsOn(); }));
            QCoreApplication::processEvents();
        }
        if (r.refused == Refused::SaveByButton) {
            // The button's click takes the focus from the field before the save is refused.
            ASSERT_TRUE(click(screen, "FileSaveClose"));
            ASSERT_TRUE(answerMessage()) << "the server refuses the save";
            ASSERT_TRUE(waitFor([screen] { return screen->isAktFrameEventsOn(); }));
        }
        EXPECT_EQ(screen->closeState(), 0) << "the screen stays";

        const auto focusName = [] {
            QWidget* w = QApplication::focusWidget();
            return w ? w->objectName().toStdString() + " (" + w->metaObject()->className() + ")" : std::string("nothing");
        };
        if (r.field != nullptr) {
            s3IWidget* named = field(screen, r.field);
            if (!waitFor([named] { return named->hasFocus(); }, 3000)) {
                ADD_FAILURE() << "the focus is on " << focusName();
            } else {
                if (std::strcmp(r.input, "-500") == 0)
                    picture(screen, (std::string("customer-refused") + (byKey ? "-f12." : ".") + lookName(GetParam()) + ".png").c_str());
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123"));
                EXPECT_EQ(named->text(), QStringLiteral("123")) << "the keys replace the refused text";
            }
        } else {
            EXPECT_TRUE(waitFor([table] { return table->hasFocus(); }, 3000)) << "the focus is on " << focusName();
            EXPECT_EQ(table->currentCell().row(), 0);
            EXPECT_EQ(table->currentCell().column(), r.column);
        }
        ASSERT_TRUE(closeWithoutSaving(screen, session));
    }
}
