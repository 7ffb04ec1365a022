// The console's screen in several languages: one window per language, left
// open beside the others so that a developer can compare the translations.
#include "testaus/testauseventmodel.h"

#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "layout/s3dialogfactory.h"
#include "widget/s3controlsupport.h"

#include <core/s3basicbox.h>
#include <core/s3file.h>
#include <core/s3language.h>
#include <core/s3pathutil.h>
#include <core/s3tempdir.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// " - <family>, <points>" of the general screen font; empty without one.
s3String screenFontText()
{
    s3RefFontDescriptor* descriptor = s3ScreenFontDescriptor();
    const s3RefFont* ref = descriptor != nullptr ? descriptor->refFont() : nullptr;
    // Each link may be missing: the descriptor, its reference font, or the font behind that. The
    // tests run left to right, so a null is caught before it would be followed.
    if (ref == nullptr || ref->font() == nullptr)
        return s3String();
    return s3Literal(" - %1, %2").arg(ref->font()->family()).arg(ref->font()->pointSize());
}

} // namespace

// The first word of the text is the file name, the rest a list of languages. For "  mask.abc de",
// start is 2 and end is 10, which gives "mask.abc"; next is 11 and the list is "de". Blank text
// opens nothing.
void testausEventModel::doOneMaskMultiLanguages(const s3String& text)
{
    static const QRegularExpression separator(QStringLiteral("[ \\t\\n]"));
    static const QRegularExpression word(QStringLiteral("[^ \\t\\n]"));
    const int start = text.indexOf(word);
    if (start < 0)
        return;
    const int end = text.indexOf(separator, start);
    const s3String fileName(text.mid(start, end < 0 ? -1 : end - start));
    QString list;
    const int next = end < 0 ? -1 : text.indexOf(word, end);
    if (next >= 0)
        list = text.mid(next);
    // A dot in the list stands for the current language, so it has to be replaced before the list
    // is read. A list that yields no letters falls back to those of s3LanguageLetters().
    list.replace(QLatin1Char('.'), s3CurrentLanguage());
    QStringList letters = s3LanguagesFromList(s3String(list));
    if (letters.isEmpty())
        letters = s3LanguageLetters();
    // The windows open in reverse, so the first language of the list is opened last.
    std::reverse(letters.begin(), letters.end());

    const s3String folder = fileName.startsWith(QLatin1String("mask."), Qt::CaseInsensitive) ? s3Literal("masken/")
                                                                                             : s3Literal("w32lay/");
    for (const QString& letter : letters) {
        const s3String path = s3ClientFilePath(folder + s3LanguageDir(s3String(letter)) + fileName);
        // A language without a layout file is passed over silently, while a failed copy below is
        // reported; both go on with the next language.
        if (!QFileInfo(path).isFile())
            continue;
        s3String error;
        const s3String copy = s3TempFilePath(fileName);
        if (!s3CopyFile(path, copy, true, &error)) {
            s3ShowCriticalMessage(error);
            continue;
        }
        s3EventModel* model = new simpleEventModel;
        // DeleteFile is given together with the temporary copy. With the original path here, that
        // flag would be aimed at the client's own layout.
        s3DialogFactory factory(copy, s3DialogFactory::EndModelOnFailure | s3DialogFactory::DeleteFile, nullptr);
        s3DocWindow* frame = factory.createDialogOrEnd(model);
        if (frame == nullptr) {
            delete model; // null when the factory has ended it
            continue;
        }
        frame->setDialogName(s3Literal("MASKMULTILANGUAGES_END"));
        frame->setExitOnEscape(true);
        // The title set by the layout is read before it is replaced, so it stays visible between
        // the file name and the language letter.
        frame->setTitle(s3Literal("%1: %2 - %3%4").arg(fileName, frame->title(), letter.toUpper(), screenFontText()));
        // Each language steps aside from the windows already open.
        QRect rect;
        bool maximized = false;
        frame->geometryToSave(rect, maximized);
        model->cascadeWindowRect(frame, rect);
        frame->applySavedGeometry(rect, false);
        frame->show();
        model->registerWindowMenu(false);
    }
}
