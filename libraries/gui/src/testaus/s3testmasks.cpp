// The console's screen reading: the batch over all numbered screens, one
// screen opened many times, and one screen opened and left open.
#include "testaus/testauseventmodel.h"

#include "dialog/s3messagebox.h"
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "model/s3enddialog.h"

#include <core/s3file.h>
#include <core/s3language.h>
#include <core/s3pathutil.h>
#include <core/s3session.h>
#include <core/s3stopwatch.h>
#include <core/s3stringtokenizer.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QMetaObject>

#include <limits>

namespace {

// With this flag the trace keeps file names and counts but leaves out times and sizes, which can
// differ from run to run, and doAllMasks() ends the console when it is through.
bool autotest()
{
    return glob::testFlags()->contains(199);
}

// Pads to a column but does not cut: a longer text stays whole and shifts what follows.
QString left(const QString& text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}
QString right(qint64 number, int width)
{
    return QString::number(number).rightJustified(width, QLatin1Char(' '));
}

// s3TestOpenMaskLayout() joins the language folder and the file name without a separator, so
// s3CurrentLanguageDir() has to bring its own trailing slash.
s3String maskFolder()
{
    return s3ClientFilePath(s3Literal("masken/") + s3CurrentLanguageDir());
}

// The second part of the name split at ".", read as a number; 0 otherwise.
int screenNumber(const QString& fileName)
{
    // "mask.123.lay" gives 123. "mask.12a.lay", which the batch's file pattern also accepts, does
    // not convert and gives 0.
    const QStringList parts = fileName.split(QLatin1Char('.'));
    return parts.size() > 1 ? parts.at(1).toInt() : 0;
}

// Decides which screens count for the largest width and height: numbers up to 99999, so
// "mask.100000.lay" is still opened and timed but left out of the maxima.
bool deliveredScreen(const QString& fileName)
{
    const int number = screenNumber(fileName);
    return number >= 0 && number <= 99999;
}

// Added to "not found" messages: without a client folder in the session the search for screens
// cannot succeed until the user has logged in.
s3String loginHint()
{
    return glob::session()->clientDir().isEmpty() ? s3Literal("\n\nBitte erst anmelden.")
                                                  : s3String();
}

// "%1,%2 s": whole seconds and milliseconds.
QString seconds(qint64 ms)
{
    // The zero fill keeps the fraction right: 12045 ms gives "12,045", where plain digits would
    // read "12,45".
    return QStringLiteral("%1,%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The outer size the screen's window asks for: a window is held to the work
// area, and a screen too large for the reference size must show as such on a
// smaller monitor too.
QSize screenSize(s3DocWindow* frame)
{
    const QSize outer = frame->frameSize();
    QWidget* widget = frame->qWidget();
    if (widget == nullptr || frame->isNativeWindows())
        return outer; // the native window has no size hint: its size, held to the work area

    // Title bar and borders are what the frame has beyond its widget. With an outer size of 1600 x
    // 900 around a widget of 1584 x 861 they take 16 x 39; a size hint of 1800 x 700 then asks for
    // 1816 x 739, and the larger value on each axis gives 1816 x 900.
    const QSize decoration = outer - widget->size();
    return outer.expandedTo(widget->sizeHint() + decoration);
}

} // namespace

// Gives 1680 x 1010, the limit for both the warnings of doOneMask() and the closing table of
// doAllMasks(). A screen of exactly this size still fits.
QSize s3MaxClientAreaSize()
{
    return QSize(1680, 1050 - 40);
}

// Opens a temporary copy of the screen, because the factory is told to delete the file it reads
// and the installed one must stay. Returns null when the copy fails or no window comes about;
// errorText is filled from the copy step only.
s3DocWindow* s3TestOpenMaskLayout(const s3String& fileName, s3StopWatch& watch, s3String& errorText)
{
    errorText.clear();
    const s3String source =
        s3ClientFilePath(s3Literal("masken/%1%2").arg(s3CurrentLanguageDir(), fileName));
    const s3String copy = s3TempFilePath(fileName);
    if (!s3CopyFile(source, copy, true, &errorText))
        return nullptr;
    // Started anew after the copy, so the time covers building the window and not the file access.
    // After a failed copy the caller's own earlier start still counts.
    watch.start(false);
    s3EventModel* model = new simpleEventModel;
    s3DialogFactory factory(copy, s3DialogFactory::EndModelOnFailure | s3DialogFactory::DeleteFile,
                            nullptr);
    return factory.createDialogOrEnd(model);
}

// Opens one screen, measures it and ends it at once. A negative run means the batch, which traces
// only screens that are too large or fail; a run from 1 up traces every opening with its number.
// The duration is set on failure too.
bool testausEventModel::doOneMask(const s3String& fileName, int run, qint64& duration)
{
    s3StopWatch watch;
    watch.start();
    s3String error;
    s3DocWindow* frame = s3TestOpenMaskLayout(fileName, watch, error);
    if (frame == nullptr)
        glob::traceLine(error);
    duration = watch.elapsed();
    if (frame == nullptr) {
        glob::traceLine(run < 0 ? s3Literal("%1 Dauer = %2 ms  *** Fehler ***")
                                      .arg(left(fileName, 20), right(duration, 5))
                                : s3Literal("%1 %2 Dauer = %3 ms  *** Fehler ***")
                                      .arg(right(run, 5), left(fileName, 20), right(duration, 5)));
        return false;
    }
    // Title and size are read before s3EndDialog(), because the frame belongs to the model that is
    // ended there.
    const s3String title = frame->mainTitle();
    const QSize size = screenSize(frame);
    s3EndDialog(frame->eventModel());
    if (deliveredScreen(fileName)) {
        // Strictly greater, so among screens of equal width the first one read keeps the record;
        // the same goes for the height.
        if (size.width() > m_maxMaskWidth) {
            m_maxMaskWidth = size.width();
            m_maxMaskWidthFile = fileName;
            m_maxMaskWidthTitle = title;
        }
        if (size.height() > m_maxMaskHeight) {
            m_maxMaskHeight = size.height();
            m_maxMaskHeightFile = fileName;
            m_maxMaskHeightTitle = title;
        }
    }
    if (autotest()) {
        glob::traceLine(s3String(left(fileName, 20)));
        return true;
    }
    const QString measures = QStringLiteral("%1 Dauer = %2 ms  (%3,%4)");
    if (run < 0) {
        const QSize limit = s3MaxClientAreaSize();
        const QString line =
            measures.arg(left(fileName, 20), right(duration, 5), right(size.width(), 4))
                .arg(size.height());
        // Width and height are tested separately: a screen of 1700 x 1020 traces two warnings but
        // goes into the table once.
        if (size.width() > limit.width())
            glob::traceLine(s3String(line + QStringLiteral("   ACHTUNG: Maske ist zu breit !")));
        if (size.height() > limit.height())
            glob::traceLine(s3String(line + QStringLiteral("   ACHTUNG: Maske ist zu hoch !")));
        if (size.width() > limit.width() || size.height() > limit.height())
            m_tooLargeMasks.append({size.width(), size.height(), fileName, title});
    } else {
        glob::traceLine(
            s3Literal("%1 %2 Dauer = %3 ms  (%4,%5)")
                .arg(right(run, 5), left(fileName, 20), right(duration, 5), right(size.width(), 4))
                .arg(size.height()));
    }
    return true;
}

// Reads one screen per call and queues the next call, so the event loop runs between screens and
// the console stays usable. m_maskIndex carries the state: negative means no batch is running and
// the call starts one, otherwise it is the next file to read. The results gather in members until
// the last file, when the summary is traced.
void testausEventModel::doAllMasks(const s3String& command)
{
    const bool closeAtEnd = command == QLatin1String("ScreenReadAllBatchClose");
    if (m_maskIndex >= 0 && aktFrame() == nullptr) {
        // The console's window has closed: the rest of the batch is dropped.
        m_maskIndex = -1;
        return;
    }
    if (m_maskIndex < 0) {
        m_maskCount = m_maskErrors = 0;
        m_maxMaskWidth = m_maxMaskHeight = 0;
        m_maxMaskWidthFile.clear();
        m_maxMaskWidthTitle.clear();
        m_maxMaskHeightFile.clear();
        m_maxMaskHeightTitle.clear();
        m_tooLargeMasks.clear();
        QDir folder(maskFolder());
        m_maskFiles = folder.entryInfoList({QStringLiteral("mask.[0-9]*.lay")},
                                           QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        // With no files the index stays negative, so the step below is skipped and control goes
        // straight to the closing test at the end.
        if (m_maskFiles.isEmpty()) {
            s3ErrorBox(this, s3Literal("doAllMaskError"),
                       s3Literal("Keine Masken gefunden.") + loginHint(), false);
        } else {
            m_stopWatch.start(true);
            m_maskIndex = 0;
        }
    }
    if (m_maskIndex >= 0) {
        qint64 duration = 0;
        if (!doOneMask(s3String(m_maskFiles.at(m_maskIndex).fileName()), -1, duration))
            ++m_maskErrors;
        ++m_maskCount;
        ++m_maskIndex;
        if (m_maskIndex < m_maskFiles.size()) {
            // Queued on the console: a console closed meanwhile drops the step.
            QMetaObject::invokeMethod(
                this,
                [this, command, run = m_maskRun] {
                    // The run number was captured when the step was queued; once m_maskRun has
                    // changed, a step left over from the earlier run does nothing.
                    if (run == m_maskRun)
                        doAllMasks(command);
                },
                Qt::QueuedConnection);
            return;
        }
        m_maskIndex = -1;
        glob::traceLine(s3String(QString(38, QLatin1Char('-'))));
        if (autotest()) {
            glob::traceLine(s3Literal("%1 Masken gefunden. Fehler: %2").arg(m_maskCount).arg(m_maskErrors));
        } else {
            // The divisor follows the watch's unit. Integer division drops the rest, so 83500 ms
            // are reported as 83 s.
            const qint64 total =
                m_stopWatch.elapsed() / (m_stopWatch.inMicroseconds() ? 1000000 : 1000);
            glob::traceLine(s3Literal("%1 Masken gefunden. Dauer = %2 s, Fehler: %3\n")
                                .arg(m_maskCount)
                                .arg(total)
                                .arg(m_maskErrors));
            glob::traceLine(s3Literal("Max. Breite (nur ausgelieferte Masken): %1 (%2 %3)")
                                .arg(left(QString::number(m_maxMaskWidth), 4), left(m_maxMaskWidthFile, 20),
                                     m_maxMaskWidthTitle));
            glob::traceLine(s3Literal("Max. Hoehe (nur ausgelieferte Masken):   %1 (%2 %3)\n")
                                .arg(left(QString::number(m_maxMaskHeight), 4), left(m_maxMaskHeightFile, 20),
                                     m_maxMaskHeightTitle));
            if (!m_tooLargeMasks.isEmpty()) {
                const QSize limit = s3MaxClientAreaSize();
                glob::traceLine(
                    s3Literal("Max (ClientArea): (%1,%2)").arg(limit.width()).arg(limit.height()));
                glob::traceLine(s3Literal("zu grosse Masken:"));
                glob::traceLine(s3Literal("Breite  Hoehe      Differenz"));
                // The difference shows only what exceeds the limit: 1700 x 900 gives 20 and 0,
                // since qMax() keeps the height that fits from turning negative.
                for (const MaskSize& mask : m_tooLargeMasks)
                    glob::traceLine(s3Literal("%1  %2  +(%3, %4)  %5 %6")
                                        .arg(left(QString::number(mask.width), 6),
                                             left(QString::number(mask.height), 6),
                                             right(qMax(0, mask.width - limit.width()), 3),
                                             right(qMax(0, mask.height - limit.height()), 3),
                                             left(mask.fileName, 20), mask.title));
            }
        }
    }
    // Reached only when the batch has finished or found no files, as a queued next step returns
    // earlier. It stays last because endModel() ends this very object.
    if (autotest() || closeAtEnd)
        endModel();
}

// Takes "name" or "name,count": "mask.100.lay, 5" opens that screen five times. A count that is
// missing, unreadable or below 1 becomes 1.
void testausEventModel::doOneMaskMultiple(const s3String& text)
{
    const s3String folder = maskFolder();
    s3String name = text;
    int count = 1;
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        name = text.left(comma);
        bool ok = false;
        count = text.mid(comma + 1).trimmed().toInt(&ok, 10);
        if (!ok || count < 1)
            count = 1;
    }
    const s3String path = s3FilePathInDir(folder, name);
    // Checked once up front, so a wrong name gives a single message instead of one failure for
    // every repetition.
    if (!QFileInfo(path).isFile()) {
        s3ErrorBox(this, s3Literal("mainTerminal :: doOneMaskMultiple"),
                   path + s3Literal(": Datei nicht gefunden") + loginHint(), false);
        return;
    }
    s3StopWatch watch;
    watch.start();
    int errors = 0;
    qint64 sum = 0;
    // Starts at the largest value so that the first successful run replaces it.
    qint64 minimum = std::numeric_limits<qint64>::max();
    for (int i = 1; i <= count; ++i) {
        qint64 duration = 0;
        if (doOneMask(name, i, duration)) {
            sum += duration;
            minimum = qMin(minimum, duration);
        } else {
            ++errors;
        }
    }
    // Wall time of the whole loop, with copying, closing and failed runs; sum holds only the
    // opening times of successful runs. The trace shows the sum in brackets after the total.
    const qint64 total = watch.elapsed();
    glob::traceLine(s3String(QString(69, QLatin1Char('-'))));
    glob::traceLine(s3Literal("%1 mal Maske %2 geoeffnet. Dauer = %3 s (%4 s), Min = %5 ms  Fehler: %6\n")
                        .arg(count)
                        .arg(name, seconds(total), seconds(sum))
                        .arg(minimum)
                        .arg(errors));
}

// Takes "file, selector", the file being relative to the client folder, so unlike the batch it
// adds no language folder. The screen stays open, and at most one of its further windows is opened
// with it.
void s3TestShowScreen(const s3String& screen)
{
    s3StringTokenizer tokens(screen, s3Literal(", "));
    const s3String fileName = tokens.nextToken();
    const s3String selector = tokens.nextToken();
    const s3String copy = s3TempFilePath(QFileInfo(fileName).fileName());
    s3String error;
    // A failed copy stops here: reading on would show whatever screen the
    // temporary folder still holds.
    if (fileName.isEmpty() || !s3CopyFile(s3ClientFilePath(fileName), copy, true, &error)) {
        glob::traceLine(error.isEmpty() ? s3Literal("%1: keine Maske angegeben").arg(screen) : error);
        return;
    }
    s3StopWatch watch;
    watch.start();
    s3EventModel* model = new simpleEventModel;
    s3DialogFactory factory(copy, s3DialogFactory::EndModelOnFailure | s3DialogFactory::DeleteFile,
                            nullptr);
    s3DocWindow* frame = factory.createDialogOrEnd(model);
    // The factory has already ended the model in this case, so it must not be used any more.
    if (frame == nullptr)
        return;
    model->initWidgets();
    frame->setDialogName(s3Literal("RES_LESEMODAL_END"));
    frame->show();
    const bool zoom = selector == QLatin1String("z");
    // Without a selector, number is -1 and the first zoom window or sub window matches. "z" admits
    // zoom windows only, and "2" only the sub window numbered 2.
    const int number = selector.isEmpty() ? -1 : selector.toInt();
    for (s3DocWindow* sub : model->allFrames()) {
        s3String label;
        if (sub->isZoomWindow() && (number == -1 || zoom))
            label = s3Literal("Zeilenlupe");
        else if (!sub->isZoomWindow() && sub->isSubWindow() && !zoom &&
                 (number == -1 || number == sub->subWindowNumber()))
            label = s3Literal("Submaske %1").arg(sub->subWindowNumber());
        if (label.isEmpty())
            continue;
        s3String openError;
        model->openFrame(sub, openError);
        // The watch has run since before the main screen was built, so the time covers both
        // windows.
        glob::traceLine(s3Literal("%1 %2, Dauer = %3 ms").arg(screen, label).arg(watch.elapsed()));
        break;
    }
    // The main frame is one of the count: with 4 frames the box speaks of the first of 3. It
    // appears only when no selector was given and at least two further windows exist.
    if (model->frameCount() > 2 && selector.isEmpty())
        s3InfoBox(
            model, s3Literal("RES_LESE_MULTI_SUBMASK"),
            s3String(screen).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                s3Literal("\n\nDas ist die 1. von %1 Submasken.").arg(model->frameCount() - 1),
            false);
}
