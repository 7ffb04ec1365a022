#pragma once

#include <core/s3string.h>

#include <QColor>
#include <Qt>

class QPixmap;

// Layout text being built: the built-in dialogs write their windows with these
// operations and hand the text to the dialog factory. Every operation appends
// and returns the builder.
class s3LayoutText : public s3String
{
public:
    s3LayoutText() = default;
    s3LayoutText(const s3String& text) : s3String(text) {}

    // The text unchanged.
    s3LayoutText& add(const QString& text);
    // " KEYWORD " and the value as a layout string: backslashes doubled, "${"
    // written as "\${" so that no value reads as a variable, and between \" and \"
    // instead of plain quotes when the value holds a double quote.
    s3LayoutText& addQuoted(const QString& keyword, const QString& value);
    // " KEYWORD n"
    s3LayoutText& addKeywordNumber(const QString& keyword, int n);
    // " KEYWORD n1 n2"
    s3LayoutText& addKeywordNumbers(const QString& keyword, int n1, int n2);
    // " COLOR r g b"; nothing for an invalid colour.
    s3LayoutText& addColor(const QColor& color);
    // ";\n", with withNewLine also "NEWLINE;\n".
    s3LayoutText& endStatement(bool withNewLine = false);
    // "NEWLINE;\n"
    s3LayoutText& addNewLine();
    // DIALOG NAME and TEXT (title trimmed), a blank and the grid text, ";\n" when end.
    s3LayoutText& beginDialog(const QString& name, const QString& title, const QString& gridText,
                              bool end = true);
    // "PANE ID n NAME ..." with GRID_LAYOUT only for columns > 0 and the options
    // only when not empty; ";\n" when end.
    s3LayoutText& beginPane(int id, const QString& name, int columns, const QString& options,
                            bool end = true);

    static int imageHIndent(const QPixmap& pixmap);
    // 15 for an image lower than 33 pixels, else 10; a null pixmap counts with the
    // size of the message-box icons.
    static int imageVIndent(const QPixmap& pixmap);
    s3LayoutText& addImage(const QString& name, const QPixmap& pixmap);

    // The button pane of the built-in dialogs: pane "buttonPane" holding pane
    // "paneButtons" with one BUTTON per id (-1 = none) of the first count ids.
    s3LayoutText& addButtonPane(int count, const int ids[4], int selectedId,
                                Qt::Alignment hAlignment, bool equalSpacing,
                                const QColor& background);
    // The short form of the progress window: the first id is the default button,
    // centred with equal spacing.
    s3LayoutText& addButtonPane(int count, const int ids[4], const QColor& background);

    // The value as addQuoted writes it, without keyword.
    static QString quoted(const QString& value);
    // Name and caption of a message-box button id (ID_OK 1 ... ID_ABORT 7).
    static QString buttonName(int id);
    static QString buttonText(int id);
    // Size of the message-box icons while the theme does not say otherwise.
    static constexpr int kMessageBoxIconSize = 32;
};
