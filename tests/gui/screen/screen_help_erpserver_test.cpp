// F1 in the demo's screens as a clerk presses it, against the stand-in server
// with the demo's data and help texts: in a record screen's field and in a
// search window's pattern field and bounds, the field's help shows in a box
// in the session's language, and in the hit list the search window's help;
// Return closes it and the cursor is back where it was.
#include "record_screen_support.h"

#include <erphelp.h>

#include <functional>

namespace {

class ScreenHelp : public TableScreenTest
{
protected:
    // The demo's help on a field of a screen, in the language the test chose.
    static erpHelpEntry help(const char* language, const char* screen, const char* field)
    {
        erpHelpTexts texts;
        QString why;
        const QString file = sourcePath(QStringLiteral("data/demo/help/%1fields.tsv")
                                            .arg(QLatin1String(std::string(language) == "D" ? "" : "E/")));
        EXPECT_TRUE(texts.read(file, &why)) << qPrintable(why);
        const erpHelpEntry* entry = texts.find(QString::fromLatin1(screen), QString::fromLatin1(field));
        return entry != nullptr ? *entry : erpHelpEntry();
    }

    // F1 where the focus is: the help box it opens is the field's, and Return
    // closes it with the focus back where it was once the screen's window is
    // the active one again (at once under a window manager, on request on the
    // offscreen platform, which has none).
    static void expectHelp(const erpHelpEntry& expected, s3EventModel* screen, const std::function<bool()>& focused,
                           const std::string& picture)
    {
        ASSERT_FALSE(expected.text.isEmpty());
        ASSERT_TRUE(waitFor(focused));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        s3DocWindow* box = waitForBox("SERVER_DO_dialogBox");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(boxText(box).contains(expected.text)) << qPrintable(boxText(box));
        EXPECT_TRUE(box->windowTitle().contains(expected.title)) << qPrintable(box->windowTitle());
        screenshot(box, picture.c_str());
        QWidget* shown = shownWidget(box)->window();
        ASSERT_TRUE(waitFor([&] { return shown->isActiveWindow(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return shownBox("SERVER_DO_dialogBox") == nullptr; }));
        QWidget* window = shownWidget(screen->aktFrame())->window();
        window->activateWindow();
        ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
        EXPECT_TRUE(waitFor(focused)) << picture << ": focus on "
                                      << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName())
                                                                      : "nothing");
    }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ScreenHelp, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

TEST_P(ScreenHelp, F1InARecordScreensFieldAndInASearchWindowShowsThatFieldsHelp)
{
    const std::string look = lookName(GetParam());
    for (const char* language : {"D", "E"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        Session* session = nullptr;
        dbEventModel* customer = open("KUNDE 10001 AENDERN", &session);
        ASSERT_NE(customer, nullptr);
        QWidget* credit = inputWidget(field(customer, "KREDIT"));
        QTest::mouseClick(credit, Qt::LeftButton, {}, QPoint(4, credit->height() / 2));
        expectHelp(
            help(language, "KUNDE", "KREDIT"), customer, [&] { return credit->hasFocus(); }, "help-credit." + std::string(language) + "." + look + ".png");
        ASSERT_TRUE(click(customer, "FileAbort"));
        ASSERT_TRUE(commandDone(session));

        auto* search = open<dbObjektwahlEventModel>(QStringLiteral("KUNDE"), &session);
        ASSERT_NE(search, nullptr);
        QWidget* pattern = inputWidget(field(search, "suchbegriff"));
        QTest::mouseClick(pattern, Qt::LeftButton, {}, QPoint(4, pattern->height() / 2));
        expectHelp(
            help(language, "SUCHE", "suchbegriff"), search, [&] { return pattern->hasFocus(); }, "help-pattern." + std::string(language) + "." + look + ".png");
        // A bound of the criteria table.
        s3Table* criteria = search->criteriaTable();
        ASSERT_NE(criteria, nullptr);
        clickCell(criteria, 0, 1);
        expectHelp(
            help(language, "SUCHE", "SUCHERW"), search, [&] { return criteria->hasFocus(); },
            "help-bounds." + std::string(language) + "." + look + ".png");
        // In the hits: the search window's own help.
        ASSERT_TRUE(click(search, "FindStartSearch"));
        ASSERT_TRUE(waitFor([&] {
            return !search->isSearching() && search->isAktFrameEventsOn() && search->resultTable() != nullptr &&
                   search->resultTable()->rowCount() > 0;
        }));
        s3Table* results = search->resultTable();
        clickCell(results, 0, 1);
        expectHelp(
            help(language, "SUCHE", ""), search, [&] { return results->hasFocus(); },
            "help-search." + std::string(language) + "." + look + ".png");
        QTest::keyClick(shownWidget(search->aktFrame()), Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(commandDone(session));
    }
}
