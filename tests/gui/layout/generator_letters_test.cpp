// The generator gives every letter of a window one thing to open: a control
// whose letter a menu title has, or a control before it in Tab order, takes
// the next free letter of its own text, in both looks, and one that has none
// left shows none.
#include "generator_support.h"

#include "layout/s3windowletters.h"

#include <core/s3systemqueries.h>

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(WindowLetterTexts, MoveToTheNextFreeLetterOfTheirOwnText)
{
    const struct
    {
        const char* text;
        QSet<QChar> taken; // case-folded
        const char* moved;
    } cases[] = {
        {"&E-mail:", {u'e'}, "E-&mail:"},
        {"C&ontinue", {u'o', u'n'}, "Con&tinue"},
        {"Da&te:", {u't', u'e', u'a'}, "&Date:"}, // past the end it goes on from the start
        {"&DATUM:", {u'd', u'a'}, "DA&TUM:"},     // letter case does not count
        {"R&&&D", {u'd'}, "&R&&D"},               // "&&" is an ampersand, never a letter
        {"&Ab", {u'a', u'b'}, "Ab"},              // no free letter: none
        {"&Ändern", {u'ä'}, "Ä&ndern"},           // letters beyond ASCII count as letters
        {"&1. Zeile", {u'1'}, "1. &Zeile"},       // a blank or a point is no letter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s3TextWithFreeLetter(s3String(QString::fromUtf8(c.text)), c.taken), QString::fromUtf8(c.moved));
    }
}

namespace {

class GeneratorLetters : public ::testing::TestWithParam<Look>
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, GeneratorLetters, ::testing::Values(Look::Qt, Look::Native), lookParamName);

} // namespace

TEST_P(GeneratorLetters, ControlsMeetingATitleOrAnEarlierControlMove)
{
    // Captions keep their letters in the Qt look as the program's style words set.
    TestFlagsScope flags({490});
    ControlClasses classes;
    const QString text = QStringLiteral(
        "DIALOG ID 0 NAME \"w\" TEXT \"W\" GRID_LAYOUT 2;\n"
        "MENU NAME \"TOP\";\n"
        "  MENU TEXT \"&Datei\" NAME \"Datei\"; ITEM TEXT \"&Neu\" NAME \"FileNew\"; END\n"
        "  MENU TEXT \"&Bearbeiten\" NAME \"Bearbeiten\"; ITEM TEXT \"&Suchen\" NAME \"EditFind\"; END\n"
        "END\n"
        "STATIC TEXT \"&Datum:\"; EDIT NAME \"DATUM\" DIM 10 1;\n"
        "STATIC TEXT \"&Notiz:\"; EDIT NAME \"NOTIZ\" DIM 10 1;\n"
        "CHECKBOX NAME \"erledigt\" TEXT \"&Nur offene\";\n"
        "BUTTON NAME \"FileAbort\" TEXT \"A&bbrechen\";\n"
        "BUTTON NAME \"ok\" TEXT \"&OK\";\n"
        "END\n");
    QString error;
    std::unique_ptr<s3DocWindow> frame(buildLayout(text, GetParam(), &error, {}, new RecordingModel));
    ASSERT_NE(frame, nullptr) << qPrintable(error);
    QStringList shown;
    for (const char* name : {"DATUM", "NOTIZ", "erledigt", "FileAbort", "ok"}) {
        s3IWidget* w = widgetNamed(frame.get(), QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        // A field shows its caption's letter: the widget before it.
        if (w->toLineEdit() != nullptr || w->toLineEditWin() != nullptr) {
            s3IWidget* caption = nullptr;
            for (s3IWidget* sibling : w->parentIWidget()->children()) {
                if (sibling == w)
                    break;
                caption = sibling;
            }
            ASSERT_NE(caption, nullptr) << name;
            w = caption;
        }
        shown << w->text();
    }
    EXPECT_EQ(shown, (QStringList{"D&atum:", "&Notiz:", "N&ur offene", "Abb&rechen", "&OK"}));
}
