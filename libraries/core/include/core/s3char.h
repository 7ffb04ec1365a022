#pragma once

#include <QChar>
#include <QtGlobal>
#include <qnamespace.h>

// One UTF-16 code unit with the classifications the layout scanner and the
// display-width count need.
class s3Char : public QChar
{
public:
    constexpr s3Char() noexcept = default;
    constexpr s3Char(QChar c) noexcept : QChar(c) {}
    constexpr s3Char(QLatin1Char c) noexcept : QChar(c) {}
    constexpr s3Char(uchar cell, uchar row) noexcept : QChar(cell, row) {}
    constexpr s3Char(ushort code) noexcept : QChar(code) {}
    constexpr s3Char(short code) noexcept : QChar(code) {}
    constexpr s3Char(uint code) noexcept : QChar(code) {}
    constexpr s3Char(int code) noexcept : QChar(code) {}
    constexpr s3Char(QChar::SpecialCharacter c) noexcept : QChar(c) {}
    constexpr s3Char(char c) noexcept : QChar(QLatin1Char(c)) {}
    s3Char(wchar_t c) noexcept : QChar(ushort(c)) {}

    // This minus other; without case sensitivity both are case-folded first.
    int compare(const s3Char& other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool isWordChar() const;
    // A control character the layout scanner refuses inside strings.
    bool isForbiddenControl() const;
    // East Asian wide and full-width characters, which take two cells.
    bool isWide() const;
};

// Whether wide characters count twice in display widths (on at start; the
// login answer sets it).
bool s3UseWideChars();
void s3SetUseWideChars(bool on);
