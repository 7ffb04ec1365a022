// The about box as a clerk meets it in either language: its title names the
// product as the menu item that opens it does, and Return closes it, as OK does.
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "frame_support.h"
#include "widget_support.h"

#include "../../support/buildpaths.h"
#include "../../support/testsupport.h"

#include <core/s3language.h>
#include <core/s3messagedictionary.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The text of the demo overview's menu item that opens the box, as shown:
// without its mnemonic and the dots that promise a window.
QString aboutItemText(const char* languageDir)
{
    QFile file(sourcePath(QStringLiteral("data/demo/w32lay/%1commandoverview.lay").arg(QLatin1String(languageDir))));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression item(QStringLiteral("ITEM TEXT \"([^\"]*)\" NAME \"HelpAbout\""));
    const QRegularExpressionMatch match = item.match(QString::fromUtf8(file.readAll()));
    QString text = match.captured(1);
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text;
}

} // namespace

TEST(AboutBox, ItsTitleNamesTheProductAsItsMenuItemDoesAndReturnClosesIt)
{
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    const s3String before = s3CurrentLanguage();
    for (const auto& [language, folder] : {std::pair{"D", ""}, std::pair{"E", "E/"}}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(s3SetLanguage(s3String(language), s3String()));
        auto* owner = new simpleEventModel;
        QPointer<s3DocWindow> box = owner->showAboutBox();
        ASSERT_FALSE(box.isNull());
        QWidget* window = shownWidget(box)->window();
        EXPECT_EQ(window->windowTitle(), aboutItemText(folder));
        EXPECT_EQ(window->windowTitle(), s3GetMessageText(5335));
        window->activateWindow();
        ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
        QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return box.isNull() || !box->isVisible(); })) << "Return closes the box";
        delete box.data();
        delete owner;
    }
    ASSERT_TRUE(s3SetLanguage(before, s3String()));
}
