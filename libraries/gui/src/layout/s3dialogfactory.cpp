/*
 * Turns a layout source into the windows of one event model. createDialog loads the source, parses
 * it into an element tree and passes the tree to a generator, and each stage runs only while the
 * earlier ones left m_errorText empty, so the first failure is the one reported. Whatever the
 * cause, a missing frame leaves through one exit that hands the text to the model. A frame that
 * was built is placed first and started modally last. createDialogOrEnd wraps this for callers
 * whose model pointer must not outlive the model.
 */
#include "layout/s3dialogfactory.h"

#include "frame/s3docwindow.h"
#include "layout/maskparser.h"
#include "layout/s3layoutgenerator.h"
#include "model/s3enddialog.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3testflagset.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace {

// A dialog's creation runs with test flag 188 set; a flag the user had set stays.
class PdaFlagDuringBuild
{
public:
    PdaFlagDuringBuild() : m_had(glob::testFlags()->contains(188))
    {
        // Builds can nest: an inner one finds the flag already set, leaves it alone, and so does
        // not clear it under the outer build.
        if (!m_had)
            glob::testFlags()->insert(188);
    }
    ~PdaFlagDuringBuild()
    {
        if (!m_had)
            glob::testFlags()->remove(188);
    }

private:
    bool m_had;
};

} // namespace

s3DialogFactory::s3DialogFactory(const s3String& source, int options, s3EventModel* modalParent)
    : m_source(source), m_options(options), m_modalParent(modalParent)
{
}

s3DialogFactory::~s3DialogFactory() = default;

s3String s3DialogFactory::failureText(const s3String& message, const s3String& fileName) const
{
    // A name given with setSourceName wins over the file name. Layout text has no file name, so
    // without a set name its message is returned bare.
    const s3String name = !m_sourceName.isEmpty() ? m_sourceName : fileName;
    if (name.isEmpty())
        return message;
    return name + s3Literal(":\n\n") + message;
}

s3DocWindow* s3DialogFactory::createDialog(s3EventModel* model)
{
    ASSERT(1111, model != nullptr, s3Literal("eventModel != nullptr"));
    if (model == nullptr)
        return nullptr;
    m_errorText.clear();
    PdaFlagDuringBuild pda;

    const s3LayoutSource source = s3LayoutSource::fromName(m_source);
    const s3String fileName = source.origin() == s3LayoutSource::Text ? s3String() : source.name();
    // Removal comes before parsing, so a file whose layout turns out to be faulty is deleted as
    // well. A file that could not be read stays, and other origins are not touched.
    if ((m_options & DeleteFile) && source.origin() == s3LayoutSource::File && !source.fileError())
        QFile::remove(source.name());

    s3LayoutElement document;
    if (source.fileError()) {
        m_errorText = source.errorText();
    } else {
        maskParser parser(source, model);
        parser.setVariables(m_variables);
        if (!parser.readLayout(document))
            m_errorText = failureText(parser.errorText(), fileName);
        else if (document.children.empty())
            m_errorText = failureText(s3Literal("line 1, column 1: no DIALOG or FRAME in the layout"), fileName);
    }

    s3DocWindow* frame = nullptr;
    bool restored = false;
    if (m_errorText.isEmpty()) {
        s3LayoutGenerator generator(model);
        generator.setWindowFlags(m_windowFlags);
        generator.setFrameMaker(m_frameMaker);
        generator.setItemInfos(m_headerInfos, m_tableInfos);
        if (source.origin() == s3LayoutSource::File)
            generator.setMessageBar(s3OutOfDateClientNote());
        if (generator.buildFrames(document)) {
            generator.release();
            frame = generator.mainFrame();
            // Without a designated main frame, the first one built stands in for it.
            if (frame == nullptr && !generator.frames().isEmpty())
                frame = generator.frames().first();
            restored = generator.restoredPosition(frame);
        } else {
            m_errorText = failureText(generator.errorText(), fileName);
        }
    }

    if (frame == nullptr) {
        // The text must be stored before the model is ended, because the pointer may not be used
        // afterwards.
        model->setPendingErrorText(m_errorText);
        if (m_options & EndModelOnFailure)
            s3EndDialog(model);
        return nullptr;
    }
    // A position the generator restored takes precedence over centring.
    if (!restored)
        s3CenterWindow(frame, m_modalParent.data());
    // The mnemonic check of test flag 206 runs on windows of layout files.
    if (source.origin() == s3LayoutSource::File && glob::testFlags()->contains(206))
        model->checkMnemonics();
    // m_modalParent is a QPointer, so a parent destroyed in the meantime reads as null and the
    // window is returned without a modal start.
    if ((m_options & StartModal) && !m_modalParent.isNull())
        model->startModal(m_modalParent.data(), true);
    return frame;
}

s3DocWindow* s3DialogFactory::createDialogOrEnd(s3EventModel*& model)
{
    s3DocWindow* frame = createDialog(model);
    if (frame == nullptr && (m_options & EndModelOnFailure))
        model = nullptr;
    return frame;
}

s3String s3OutOfDateClientNote()
{
    const s3String text = glob::session()->guiVersionOutOfDate();
    if (text.isEmpty())
        return s3String();
    // Carriage returns go first and empty parts are skipped, so "a\r\n\r\nb" yields just "a" and
    // "b".
    QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return s3GetMessageText(1257) + QLatin1Char(' ') + lines.join(QStringLiteral("    "));
}

void s3CenterWindow(s3DocWindow* frame, s3EventModel* parent)
{
    if (frame == nullptr)
        return;
    QRect over;
    s3DocWindow* parentFrame = parent != nullptr ? parent->aktFrame() : nullptr;
    if (parentFrame != nullptr && parentFrame != frame && parentFrame->isVisible())
        over = parentFrame->screenFrameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    if (!over.isValid())
        return;
    QRect outer = frame->screenFrameGeometry();
    if (!outer.isValid())
        outer = QRect(QPoint(0, 0), frame->frameSize());
    outer.moveCenter(over.center());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1: on an area 1920 wide starting at 0, a
        // window of 400 may start at 1520 at most. For a window of 2000 that limit would be -80;
        // qMax lifts it to 0, which keeps the range for qBound in order and the left edge visible.
        outer.moveLeft(qBound(area.left(), outer.left(), qMax(area.left(), area.right() - outer.width() + 1)));
        outer.moveTop(qBound(area.top(), outer.top(), qMax(area.top(), area.bottom() - outer.height() + 1)));
    }
    frame->setFrameGeometry(outer);
}
