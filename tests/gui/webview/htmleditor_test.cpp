// The free-text HTML editor page in a real web view: the page and its editor
// are the build's own copy, served from a temporary folder; the client puts
// text in, the page reports its dirty state over the web channel, and the
// edited HTML comes back.
#include "s3htmleditorpage.h"

#include "htmleditor_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One editor page in a shown web view. The constructor only starts the load, so a test must see
// ready() return true before it sends scripts, text or keys. The bridge is built on the view and
// is declared after it, so it goes first when an Editor is destroyed.
struct Editor
{
    explicit Editor(bool readOnly, bool maintenance = false)
    {
        view.resize(720, 420);
        view.show();
        bridge = std::make_unique<s3HtmlEditorPage>(&view);
        // Both signals are connected before load(), so neither the end of the load nor an early
        // dirty report can be missed.
        QObject::connect(bridge.get(), &s3HtmlEditorPage::loadFinished, [this](bool ok) { loaded = ok; });
        QObject::connect(bridge.get(), &s3HtmlEditorPage::dirtyChanged, [this](bool d) { reports.push_back(d); });
        // pageFolder() is empty when the page could not be copied or linked; the tests assert it
        // is not before they build an Editor.
        const QString base = QUrl::fromLocalFile(QDir(pageFolder()).filePath(QStringLiteral("editor.html"))).toString();
        bridge->load(s3HtmlEditorPage::editorAddress(base, readOnly, maintenance));
    }
    // Two stages, each with up to 30 s: first the load must succeed, then the page must have set
    // data-editor-ready on its body, as a loaded document does not yet mean a usable editor. A
    // failed load leaves loaded false, so the result is false once the first wait has run out.
    bool ready()
    {
        return waitFor([&] { return loaded; }, 30000) && waitFor([&] {
                   return evaluate(bridge->page(), QStringLiteral("document.body.getAttribute('data-editor-ready')")) == QVariant(QStringLiteral("true"));
               },
                                                                 30000);
    }
    // Turns the bridge's asynchronous answer into a return value by waiting for the callback. An
    // empty string can mean an empty text or an answer that did not come in time.
    QString content()
    {
        QString text;
        bool done = false;
        bridge->getContent([&](const QString& t) {
            text = t;
            done = true;
        });
        waitFor([&] { return done; });
        return text;
    }
    // Types as a person does. On a busy machine the page's renderer can still
    // be starting and lose the first keys: the keys go again until the text
    // shows them, so what a test checks is what typing does, not the renderer's
    // start-up.
    void type(const QString& keys, bool textTakesKeys = true)
    {
        // Only an increase counts as typed: if the text already holds the keys once, the count
        // must reach 2.
        const int before = content().count(keys);
        for (int attempt = 0; attempt < (textTakesKeys ? 3 : 1); ++attempt) {
            view.activateWindow();
            view.setFocus();
            evaluate(bridge->page(), QStringLiteral("CKEDITOR.instances['editor1'].focus();"));
            // Key events must go to the widget inside the view that takes the input, which is its
            // focus proxy; the view itself serves only while it has none.
            QWidget* input = view.focusProxy() ? view.focusProxy() : &view;
            // Ctrl+End puts the cursor behind the existing text, so the keys are appended and do
            // not split it.
            QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(input, keys);
            // A text that takes no keys gets one attempt and no wait. Otherwise up to three
            // attempts of 5 s each; a late first attempt can leave the keys in twice, so callers
            // test with contains() and not for an exact text.
            if (!textTakesKeys || waitFor([&] { return content().count(keys) > before; }, 5000))
                return;
        }
    }

    QWebEngineView view;
    std::unique_ptr<s3HtmlEditorPage> bridge;
    bool loaded = false;
    std::vector<bool> reports;
};

} // namespace

TEST(HtmlEditorPage, AddressAndLoadStatementFollowTheTextAndTheSession)
{
    struct Case
    {
        bool readOnly;
        bool maintenance;
        const char* address;
    };
    // Maintenance wins over read-only: both rows with it give the same address. The bare address
    // is the read-only one, and editing has to be asked for.
    const Case cases[] = {{true, false, "https://erp.example/ed.html"},
                          {false, false, "https://erp.example/ed.html?urlparam=edit"},
                          {true, true, "https://erp.example/ed.html?urlparam=maintenance"},
                          {false, true, "https://erp.example/ed.html?urlparam=maintenance"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(s3HtmlEditorPage::editorAddress(QStringLiteral("https://erp.example/ed.html"), c.readOnly, c.maintenance),
                  QUrl(QString::fromLatin1(c.address)));
    }
    struct Literal
    {
        QString text;
        const char* statement;
    };
    const Literal literals[] = {
        {QStringLiteral("plain"), R"(CKEDITOR.instances['editor1'].setData("plain");)"},
        {QStringLiteral("a\"b\\c"), R"(CKEDITOR.instances['editor1'].setData("a\"b\\c");)"},
        {QStringLiteral("1\r\n2\t\x01"), R"(CKEDITOR.instances['editor1'].setData("1\r\n2\t\u0001");)"},
        {QString(QChar(0x2028)) + QChar(0x2029) + QChar(0xe4), "CKEDITOR.instances['editor1'].setData(\"\\u2028\\u2029\xc3\xa4\");"},
    };
    for (const Literal& l : literals) {
        SCOPED_TRACE(l.statement);
        EXPECT_EQ(s3HtmlEditorPage::setDataStatement(l.text), QString::fromUtf8(l.statement));
    }
}

TEST(HtmlEditorPage, TakesTheClientsTextReportsEditsAndGivesBackTheEditedHtml)
{
    ASSERT_FALSE(pageFolder().isEmpty()) << "the build's editor page is missing";
    Editor editor(false);
    ASSERT_TRUE(editor.ready());
    // The qt object is what the web channel puts into the page; without it no dirty report could
    // arrive.
    EXPECT_TRUE(evaluate(editor.bridge->page(), QStringLiteral("typeof qt !== 'undefined'")).toBool());

    // Quotes, backslashes, line breaks and the line separators arrive unchanged.
    const QString text = QStringLiteral("<p>Er sagte \"Gr\u00fc\u00dfe\" \\ C:\\temp\u2028zwei\u2029drei</p>\r\n<p>Ende</p>");
    bool set = false;
    editor.bridge->setContent(text, [&](const QVariant&) { set = true; });
    ASSERT_TRUE(waitFor([&] { return set; }));
    QString back;
    // The editor takes in new data asynchronously, so the finished script does not prove the text
    // is there; the content is read until its last word shows.
    ASSERT_TRUE(waitFor([&] {
        back = editor.content();
        return back.contains(QStringLiteral("Ende"));
    }));
    // Compared as plain text, since the editor may write the same content with different markup.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(back).toPlainText().trimmed(), QTextDocumentFragment::fromHtml(text).toPlainText())
        << back.toStdString();
    EXPECT_TRUE(editor.reports.empty() || !editor.reports.back()) << "a text put in is clean";

    // The user types: the page reports dirty over the channel once.
    editor.type(QStringLiteral("XYZ"));
    ASSERT_TRUE(waitFor([&] { return !editor.reports.empty() && editor.reports.back(); }, 30000));
    EXPECT_TRUE(waitFor([&] { return editor.content().contains(QStringLiteral("XYZ")); }));

    // Marked clean after a save; the next key is dirty again.
    editor.reports.clear();
    // The reports were emptied first, so a true seen after the next key can't be the one left from
    // typing XYZ.
    bool reset = false;
    editor.bridge->resetDirty([&](const QVariant&) { reset = true; });
    ASSERT_TRUE(waitFor([&] { return reset; }));
    EXPECT_FALSE(evaluate(editor.bridge->page(), QStringLiteral("CKEDITOR.instances['editor1'].checkDirty()")).toBool());
    editor.type(QStringLiteral("Q"));
    EXPECT_TRUE(waitFor([&] { return !editor.reports.empty() && editor.reports.back(); }));

    // Pictures are saved only when the variable names a folder.
    const QString out = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!out.isEmpty())
        editor.view.grab().save(QDir(out).filePath(QStringLiteral("htmleditor.edit.png")));
}

// Each mode gets its own Editor, as the mode is fixed by the address at load time. Bold is there
// whenever writing is allowed, the source button only in maintenance.
TEST(HtmlEditorPage, ToolBarAndWritingFollowTheAddress)
{
    ASSERT_FALSE(pageFolder().isEmpty());
    struct Case
    {
        const char* name;
        bool readOnly;
        bool maintenance;
        bool source;
    };
    const Case cases[] = {{"read-only", true, false, false}, {"edit", false, false, false}, {"maintenance", false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor(c.readOnly, c.maintenance);
        ASSERT_TRUE(editor.ready());
        QWebEnginePage* page = editor.bridge->page();
        EXPECT_EQ(evaluate(page, QStringLiteral("CKEDITOR.instances['editor1'].readOnly")).toBool(), c.readOnly);
        // The double negation makes a boolean of the found element or null, which can be handed
        // back as a plain value.
        EXPECT_EQ(evaluate(page, QStringLiteral("!!document.querySelector('.cke_button__bold')")).toBool(), !c.readOnly);
        EXPECT_EQ(evaluate(page, QStringLiteral("!!document.querySelector('.cke_button__source')")).toBool(), c.source);
        bool set = false;
        editor.bridge->setContent(QStringLiteral("<p>Vorgabe</p>"), [&](const QVariant&) { set = true; });
        ASSERT_TRUE(waitFor([&] { return set && editor.content().contains(QStringLiteral("Vorgabe")); }));
        if (c.readOnly) {
            // With false the keys are sent once and not waited for, since they should never show.
            editor.type(QStringLiteral("nein"), false);
            // The typed keys went through before the page answers this script.
            EXPECT_FALSE(evaluate(page, QStringLiteral("CKEDITOR.instances['editor1'].checkDirty()")).toBool());
            EXPECT_FALSE(editor.content().contains(QStringLiteral("nein")));
        }
        const QString out = qEnvironmentVariable("WINVYX_SCREENSHOTS");
        if (!out.isEmpty())
            editor.view.grab().save(QDir(out).filePath(QStringLiteral("htmleditor.%1.png").arg(QLatin1String(c.name))));
    }
}

TEST(HtmlEditorPage, AnswersNeverReachAnEndedScreen)
{
    ASSERT_FALSE(pageFolder().isEmpty());
    Editor editor(false);
    ASSERT_TRUE(editor.ready());
    bool answered = false;
    // The answer comes through the event loop, so it is still outstanding when the next line
    // destroys the bridge.
    editor.bridge->getContent([&](const QString&) { answered = true; });
    editor.bridge.reset();
    // A later script on the same page runs after the dropped one.
    EXPECT_EQ(evaluate(editor.view.page(), QStringLiteral("1+1")).toInt(), 2);
    EXPECT_FALSE(answered);
}
