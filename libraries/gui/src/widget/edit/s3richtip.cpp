/*
 * Turns a tip text into HTML or plain text along one common path. s3RichTip splits the text, puts
 * the free text first and then fills one line format per labelled value, while the small functions
 * before it supply the indent, line break and title for the form. The Qt and Native functions at
 * the end only fix the form to 0 or 1.
 */
#include "widget/edit/s3richtip.h"

#include <core/s3messagedictionary.h>
#include <core/s3stringtokenizer.h>

namespace {

// Server texts are shown, never read as markup (a value with "<img src=...>"
// must not make the tip load a file).
s3String shown(const s3String& text, int form)
{
    return form == 0 ? s3String(text.toHtmlEscaped()) : text;
}

} // namespace

s3String s3RichTipIndent(int form)
{
    return form == 0 ? s3String("&nbsp;&nbsp;&nbsp;&nbsp;") : s3String();
}

s3String s3RichTipLineBreak(int form)
{
    return form == 0 ? s3String("<br/>") : s3String("\n");
}

s3String s3RichTipLineFormat(int form)
{
    return s3RichTipIndent(form) + (form == 0 ? s3String("%1&nbsp;:&nbsp;&nbsp;%2") : s3String("%1 :  %2")) + s3RichTipLineBreak(form);
}

s3String s3RichTipTitle(int form, const s3String& title)
{
    if (form == 0)
        return s3String("<img src='%1/v2015/16x16/tooltip/information_16x16.png'>&nbsp;<b>%2</b><br/>")
            .arg(s3String(":/icons/icons"), shown(title, form));
    if (form == 1 && title.isEmpty())
        return s3String(" ");
    return title;
}

// Each call consumes its part, so the order of the calls is the format: "A\tB\tC D more text"
// gives A, B, C and D, and "more text" remains as free text.
s3String s3RichTip(const s3String& tipText, int form)
{
    const s3String indent = s3RichTipIndent(form);
    const s3String lineBreak = s3RichTipLineBreak(form);
    const s3String line = s3RichTipLineFormat(form);

    const s3String tab("\t");
    const s3String blanks(" \t\n");
    s3StringTokenizer tokens(tipText, blanks, false);
    const s3String part1 = tokens.nextTokenOf(tab, false);
    const s3String part2 = tokens.nextTokenOf(tab, false);
    const s3String part3 = tokens.nextTokenOf(blanks, false);
    const s3String part4 = tokens.nextTokenOf(blanks, false);
    s3String freeText = tokens.remainder();
    freeText.trimBlanks();

    s3String result;
    if (!freeText.isEmpty())
        result += indent + shown(freeText, form) + lineBreak + lineBreak;
    const struct
    {
        const s3String& value;
        int label;
    } parts[] = {{part1, 2268}, {part2, 2301}, {part3, 2519}, {part4, 599}};
    // An empty part gets no line at all. Label and value go in with a single arg call, so a "%2"
    // inside the label is not mistaken for a placeholder.
    for (const auto& p : parts)
        if (!p.value.isEmpty())
            result += s3String(line).arg(s3GetMessageText(p.label), shown(p.value, form));
    // The title is added only when there is something below it, so an empty tip text stays empty
    // instead of showing a lone icon. The plain form gets its title separately from
    // s3RichTipTitleNative.
    if (form == 0 && !result.isEmpty())
        result.prepend(s3RichTipTitle(0, s3String()));
    return result;
}

s3String s3RichTipQt(const s3String& tipText)
{
    return s3RichTip(tipText, 0);
}

s3String s3RichTipTitleQt()
{
    return s3RichTipTitle(0, s3String());
}

s3String s3RichTipLineQt(const s3String& label, const s3String& value)
{
    return s3String(s3RichTipLineFormat(0)).arg(label, value);
}

s3String s3RichTipNative(const s3String& tipText)
{
    return s3RichTip(tipText, 1);
}

s3String s3RichTipTitleNative()
{
    return s3RichTipTitle(1, s3String());
}
