// The HTML free-text screen where no editor page can be shown: in a program
// without web views it says so, in the native look it refuses, and either box
// closes the screen as cancelled with the text file gone. The screen shows the
// session in its status line, and its page address follows the text and the
// session and keeps the text away from foreign pages.
#include "comm/connection.h"
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "model/editor/s3htmleditoreventmodel.h"
#include "widget/browser/s3browser.h"
#include "widget/statusline/s3statusline.h"

#include <platform/qtwindow.h>

#include <core/s3session.h>
#include <core/s3tempdir.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>

#include "../../../support/dialog_support.h"
#include "../../../support/freetext_support.h"
#include "../../../support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// Runs the screen's opening, its message box and its cancelled end once per look, then checks the
// address rules and the refusal of file names without a window. The fixture puts session values,
// one look flag and a layout and text file in place; opening the screen consumes the layout,
// initWidgets() brings up the box, and the box's OK leads to the cancelled result. Session and
// test flags are global to the process, so TearDown puts back whatever SetUp changed. The address
// checks call static functions and need none of this.
class HtmlEditorScreen : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The flag has to be set before the test opens the screen, since the look the model
        // reports is compared with the test's parameter.
        glob::testFlags()->insert(look());
        glob::session()->setClientName(s3Literal("Mandant Nord"));
        glob::session()->setUserCode(s3Literal("KL"));
        glob::session()->setHtmlEditorUrl(s3Literal("https://erp.example/editor.html"));
        // The look's number goes into both file names, for example ftext-html-492.lay for the
        // native run, so the two runs never share a file.
        m_layout = QStringLiteral("ftext-html-%1.lay").arg(look());
        m_text = QStringLiteral("ftext-html-%1.html").arg(look());
        ASSERT_TRUE(placeFreeTextFiles("ftext-html.lay", m_layout, m_text, "<p>Lieferung</p>"));
    }
    void TearDown() override
    {
        glob::testFlags()->remove(look());
        glob::session()->setClientName(s3String());
        glob::session()->setUserCode(s3String());
        glob::session()->setHtmlEditorUrl(s3String());
        // Normally the files are gone by now and remove() just returns false; this clears what a
        // test that stopped early left behind.
        QFile::remove(s3TempFilePath(m_layout));
        QFile::remove(s3TempFilePath(m_text));
    }
    int look() const { return GetParam() ? 492 : 491; }

    QString m_layout;
    QString m_text;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, HtmlEditorScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "native" : "Qt"; });

TEST_P(HtmlEditorScreen, WithoutAPageItSaysWhyAndItsBoxClosesTheScreenCancelled)
{
    connection con(7);
    s3EventModel waiting(&con);
    s3HtmlEditorEventModel* model = s3OpenHtmlTextWindow(&waiting, s3Literal("/texte/a.html"), m_text, m_layout,
                                                         s3Literal("Auftragstext"), false);
    ASSERT_NE(model, nullptr);
    // The model may be deleted while the box closes. The QPointer then turns null, so the later
    // steps can ask about the model without touching freed memory.
    QPointer<s3HtmlEditorEventModel> guard(model);
    s3DocWindow* frame = model->aktFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_layout))) << "the layout file goes once it is read";
    EXPECT_EQ(model->useNativeWindows(), GetParam());
    // The connection's handler sets the widgets up once the window is built,
    // as it does for every screen a service opens; the box says why there is no page.
    model->initWidgets();
    const QString box = GetParam() ? QStringLiteral("s3HtmlEditorEventModel::errorNativeWindows")
                                   : QStringLiteral("s3HtmlEditorEventModel::errorNoWebEnginePage");
    s3DocWindow* shown = nullptr;
    // The condition also stores the dialog it finds, and that pointer is what the click on ID_OK
    // uses further down.
    ASSERT_TRUE(waitFor([&] { return (shown = visibleDialog(box)) != nullptr; }));
    ASSERT_NE(model->browser(), nullptr) << "the layout's browser pane";
    EXPECT_EQ(model->browser()->qObject()->objectName(), QStringLiteral("browserContainer"));
    EXPECT_EQ(model->page(), nullptr);

    // These checks run only if the frame's status line is an s3StatusLine. Items 2 and 3 hold the
    // user code and client name from SetUp, item 4 the number given to the connection, 7.
    if (auto* line = dynamic_cast<s3StatusLine*>(frame->statusLine())) {
        ASSERT_NE(line->findItem(3), nullptr);
        EXPECT_EQ(line->findItem(3)->text(), QStringLiteral("Mandant Nord"));
        EXPECT_EQ(line->findItem(2)->text(), QStringLiteral("KL"));
        EXPECT_EQ(line->findItem(4)->text(), QStringLiteral("7"));
    }

    ASSERT_TRUE(clickButton(shown, "ID_OK"));
    // The box's end cancels and ends the screen (its answer is the server test's).
    ASSERT_TRUE(waitFor([&] { return guard.isNull() || guard->cancelled(); }));
    if (guard) {
        // Both start as the opposite of what is expected, so the checks pass only if result()
        // really writes both values.
        bool ok = true;
        bool cancel = false;
        guard->result(ok, cancel);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(cancel);
        // A model that outlived its box is deleted here, before the connection and the waiting
        // model on the stack go out of scope, and before the text file is looked for.
        delete guard.data();
    }
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_text))) << "a cancelled screen leaves no text behind";
}

TEST(HtmlEditorAddress, FollowsTheTextAndTheSessionAndAdmitsOnlyTrustedPages)
{
    // Maintenance outweighs readOnly: both rows with it give urlparam=maintenance. Without it, an
    // editable text gets urlparam=edit and a read-only one the bare address.
    const struct
    {
        bool readOnly;
        bool maintenance;
        const char* address;
    } addresses[] = {{true, false, "https://erp.example/ed.html"},
                     {false, false, "https://erp.example/ed.html?urlparam=edit"},
                     {true, true, "https://erp.example/ed.html?urlparam=maintenance"},
                     {false, true, "https://erp.example/ed.html?urlparam=maintenance"}};
    for (const auto& c : addresses) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(s3HtmlEditorEventModel::editorAddress(QStringLiteral("https://erp.example/ed.html"), c.readOnly,
                                                        c.maintenance),
                  QUrl(QString::fromLatin1(c.address)));
    }
    const struct
    {
        const char* address;
        bool allowed;
    } policy[] = {{"https://erp.example/ed.html?urlparam=edit", true},
                  {"file:///opt/winvyx/htmleditor/editor.html", true},
                  {"http://127.0.0.1:8080/editor.html", true},
                  {"http://localhost/editor.html", true},
                  {"http://[::1]/editor.html", true},
                  {"http://erp.example/editor.html", false},
                  {"ftp://erp.example/editor.html", false},
                  {"javascript:alert(1)", false},
                  {"", false}};
    for (const auto& c : policy) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(s3HtmlEditorEventModel::isAllowedEditorAddress(QUrl(QString::fromLatin1(c.address))), c.allowed);
    }
}

TEST(HtmlEditorNames, NamesLeadingOutOfTheTemporaryFolderOpenNothing)
{
    const QString layout = s3TempFilePath(s3Literal("ok-html.lay"));
    // Each pair is the text name, then the layout name. Just one of the two is bad in a row, so a
    // refusal can be put down to that name.
    for (const auto& names : {std::make_pair("../escape.html", "ok-html.lay"), std::make_pair("/tmp/x.html", "ok-html.lay"),
                              std::make_pair("ok.html", "../escape.lay"), std::make_pair("", "ok-html.lay")}) {
        SCOPED_TRACE(names.first);
        // The layout is placed anew for each pair: a screen that did open would have used it up,
        // and the next round's check would then fail for the wrong reason.
        ASSERT_TRUE(placeFreeTextFiles("ftext-html.lay", QStringLiteral("ok-html.lay")));
        EXPECT_EQ(s3OpenHtmlTextWindow(nullptr, s3Literal("/t/a.html"), s3String(QString::fromLatin1(names.first)),
                                       s3String(QString::fromLatin1(names.second)), s3Literal("T"), false),
                  nullptr);
        EXPECT_TRUE(QFile::exists(layout)) << "a refused screen reads no layout";
    }
    // Refused screens leave the layout where it is, so the test has to remove it.
    QFile::remove(layout);
}
