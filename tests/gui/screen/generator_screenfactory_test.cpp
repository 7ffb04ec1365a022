// Screens the server opens: the factory by kind, the layout from the client
// directory through a copy, title, contexts, mode, dynamic panes and item infos.
#include "generator_support.h"

#include "model/s3eventmodel.h"
#include "screen/s3screenfactory.h"

#include <core/s3session.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace {

// The layout and the request built below are made to fit each other. The empty childPane1 inside
// parentPane1 is the slot for the dynamic pane of the same name, KDNR is the field the item info
// names, and the button nurNeu carries the scope "neu", which is also the first word of the
// request's context.
const char* const kLayout = "DIALOG NAME \"kunde\" TEXT \"Kunde\" GRID_LAYOUT 1;\n"
                            "PANE NAME \"paneCentralWidget\" GRID_LAYOUT 2 FILL_BOTH NOAUTOSCROLL;\n"
                            "  STATIC TEXT \"Nummer:\"; EDIT NAME \"KDNR\" DIM 10 1;\n"
                            "  NEWLINE;\n"
                            "  PANE NAME \"parentPane1\" GRID_LAYOUT 1 HSPAN 2;\n"
                            "    PANE NAME \"childPane1\" GRID_LAYOUT 1; END\n"
                            "  END\n"
                            "  NEWLINE;\n"
                            "  BUTTON NAME \"nurNeu\" TEXT \"Neu\" SCOPE \"neu\";\n"
                            "END\n"
                            "END\n";

// Runs each test once per look, with the session's client directory pointed at a temporary
// directory, so layouts are looked up there.
class ScreenFactory : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        // Kept in a member because TearDown must remove the same flag; the flag set is global and
        // would otherwise carry this look into later tests.
        m_lookFlag = GetParam() == Look::Native ? 492 : 491;
        glob::testFlags()->insert(m_lookFlag);
        // Read before it is overwritten. TearDown puts it back while m_dir still exists, so the
        // session is not left pointing at a deleted directory.
        m_oldClientDir = glob::session()->clientDir();
        glob::session()->setClientDir(m_dir.path());
    }
    void TearDown() override
    {
        glob::session()->setClientDir(m_oldClientDir);
        glob::testFlags()->remove(m_lookFlag);
    }
    // Asks the factory for the path, so the file lands where createScreen will look for it
    // whichever subdirectory the kind selects. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    void writeLayout(const s3ScreenFactory& factory, const s3ScreenRequest& request, const char* text)
    {
        const QString path = factory.layoutPath(request);
        ASSERT_TRUE(path.startsWith(m_dir.path())) << path.toStdString();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    int m_lookFlag = 0;
    QTemporaryDir m_dir;
    s3String m_oldClientDir;
};

s3ScreenRequest request(const char* file, const char* dynamicKind)
{
    s3ScreenRequest r;
    r.id.setNumber(12).setScreenFileName(s3String(file)).setTempScreenFileName(s3Literal("var/kopie.lay"));
    r.context.setConfigContext(s3Literal("neu   standard"));
    r.mode.setIsNew(true);
    r.properties.setTitleSuffix(s3Literal("Mandant 1")).setTypeOfDynamicScreen(s3String(dynamicKind));
    // Only the first of the four entries has text. Its pane name, childPane1, decides which pane
    // of the layout it replaces.
    r.dynamicScreens = QStringList{"PANE NAME \"childPane1\" GRID_LAYOUT 2; STATIC TEXT \"Ort:\"; EDIT NAME \"ORT\"; END\n",
                                   "", "", ""};
    II info;
    info.setName(s3Literal("KDNR")).setS3ID(4711).setS3Type(s3Literal("I")).setMaxChar(8);
    r.headerItemInfos = {info};
    return r;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, ScreenFactory, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ScreenFactory, AScreenOpensFromItsLayoutWithTitleContextsModePanesAndItemInfos)
{
    // The empty kind makes *kind zero, so the factory must report a numbered screen and use
    // masken/; "OBJEKTWAHL" must give a dynamic one under w32lay/. Everything after that is
    // expected to be the same for both.
    for (const char* kind : {"", "OBJEKTWAHL"}) {
        SCOPED_TRACE(*kind ? "dynamic" : "numbered");
        const s3ScreenRequest r = request("mask.12.lay", kind);
        std::unique_ptr<s3ScreenFactory> factory(s3ScreenFactory::create(r.properties));
        EXPECT_EQ(factory->isDynamic(), *kind != 0);
        EXPECT_TRUE(factory->layoutPath(r).contains(*kind ? "w32lay/" : "masken/"));
        writeLayout(*factory, r, kLayout);

        // A QPointer turns null when its object is destroyed, which is what makes the last check
        // of the loop possible.
        QPointer<s3EventModel> model = factory->createScreen(nullptr, nullptr, r);
        ASSERT_FALSE(model.isNull());
        s3DocWindow* frame = model->aktFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
        // The layout's TEXT "Kunde" and the request's suffix "Mandant 1", joined by " - ".
        EXPECT_EQ(frame->windowTitle(), s3String("Kunde - Mandant 1"));
        EXPECT_EQ(model->screenMode(), 1);
        EXPECT_TRUE(model->screenContext().contains("neu"));
        EXPECT_FALSE(QFile::exists(s3TempFilePath(s3Literal("var/kopie.lay")))) << "the copy went once read";
        EXPECT_TRUE(widgetNamed(frame, "nurNeu")->isVisible()) << "its scope matches the screen's context";
        s3IWidget* city = widgetNamed(frame, "ORT");
        EXPECT_NE(city, nullptr) << "the dynamic pane was read in";
        if (city != nullptr) {
            // The first parent of ORT is the pane that was read in, the second must be
            // parentPane1. Had the new pane been put inside the empty one, there would be a level
            // more and this would fail.
            EXPECT_EQ(city->parentIWidget()->parentIWidget(), widgetNamed(frame, "parentPane1"))
                << "in place of the empty pane";
        }
        s3ChildInfo* child = nullptr;
        EXPECT_TRUE(model->findChild(s3ChildNameKey{s3Literal("parentPane1"), false}, child));
        delete frame;
        EXPECT_TRUE(model.isNull()) << "the model goes with its window";
    }
}

TEST_P(ScreenFactory, AScreenThatCannotBeBuiltGivesNoModelAndNoWindow)
{
    // A null text means no layout is written, so the two paths leading outside never reach
    // writeLayout, whose check on the directory would fail first. The broken text lacks both the
    // last semicolon and the closing END.
    const struct
    {
        const char* name;
        const char* file;
        const char* text; // null: no file
    } cases[] = {
        {"missing layout", "mask.99.lay", nullptr},
        {"broken layout", "mask.98.lay", "DIALOG NAME \"x\";\nSTATIC TEXT \"a\"\n"},
        {"a way out of the client directory", "../../etc/passwd", nullptr},
        {"an absolute path", "/etc/passwd", nullptr},
    };
    glob::testFlags()->insert(199); // the layout's error goes to the trace
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = QApplication::topLevelWidgets().size();
        const s3ScreenRequest r = request(c.file, "");
        std::unique_ptr<s3ScreenFactory> factory(s3ScreenFactory::create(r.properties));
        if (c.text)
            writeLayout(*factory, r, c.text);
        EXPECT_EQ(factory->createScreen(nullptr, nullptr, r), nullptr);
        // Objects given to deleteLater wait for an event loop, and none runs here. Delivering
        // their deletion now keeps windows already on their way out from being counted below.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Counts only top-level widgets that are both document windows and visible; hidden ones
        // and other widgets do not matter.
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows += s3IWidget::toDocWindow(s3IWidgetOf(w)) && w->isVisible() ? 1 : 0;
        EXPECT_EQ(windows, 0);
        Q_UNUSED(before);
    }
    glob::testFlags()->remove(199);
}
