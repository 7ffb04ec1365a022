/*
 * Shows one web page download in a dialog with a progress bar. s3OpenDownloadDialog makes the
 * model, fills the layout's variables from the download item, builds the frame and then calls
 * initWidgets, which ties the item's progress and state signals to the bar and the screen context.
 * Clicks come in through recvEvent or buttonPressed; both ask act first and turn to the base class
 * when it returns false. The item is held by a QPointer, since it can go away while the dialog is
 * open, so the methods test it before use.
 */
#include "s3downloaddialog.h"

#include "dialog/s3dialogbuttons.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3layouttext.h"
#include "widget/browser/s3webpagerules.h"
#include "widget/label/s3progressbar.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QUrl>
#include <QWebEngineDownloadItem>

namespace {

void trace(const s3String& text)
{
    if (glob::testFlag(121))
        s3TestausProxy::instance()->write(text);
}

QString filePath(const QWebEngineDownloadItem* item)
{
    return QDir(item->downloadDirectory()).filePath(item->downloadFileName());
}

} // namespace

s3DownloadDialogEventModel::s3DownloadDialogEventModel(QWebEngineDownloadItem* item) : m_download(item)
{
    // A native pane holds no progress bar: like the progress window, the dialog
    // is a Qt window in both looks, so the clerk sees how far the file has come.
    setAlwaysQt();
}

s3DownloadDialogEventModel::~s3DownloadDialogEventModel()
{
    // A download still running belongs to the profile and goes on.
    if (!m_download.isNull() && s3DownloadHasEnded(int(m_download->state())))
        m_download->deleteLater();
}

void s3DownloadDialogEventModel::initWidgets()
{
    if (s3DocWindow* frame = aktFrame()) {
        // The first progress pane found wins: once m_progressBar is set, the later ones are passed
        // over. Without such a pane it stays null, and the state signal is still connected below.
        for (QObject* object : frame->qObject()->findChildren<QObject*>())
            if (auto* pane = dynamic_cast<s3ProgressBar*>(object); pane != nullptr && m_progressBar == nullptr)
                m_progressBar = pane->progressBar();
        if (m_progressBar != nullptr && !m_download.isNull()) {
            m_progressBar->setRange(0, 100);
            connect(m_download.data(), &QWebEngineDownloadItem::downloadProgress, this,
                    &s3DownloadDialogEventModel::slotDownloadProgress);
        }
    }
    if (!m_download.isNull()) {
        connect(m_download.data(), &QWebEngineDownloadItem::stateChanged, this,
                [this](QWebEngineDownloadItem::DownloadState state) { slotStateChanged(int(state)); });
        // A small file may be through before the dialog exists.
        slotStateChanged(int(m_download->state()));
    }
}

void s3DownloadDialogEventModel::slotDownloadProgress(qint64 received, qint64 total)
{
    // Qt gives a total of -1 while the size is unknown; the bar then stays where it is.
    if (m_progressBar != nullptr && total > 0)
        m_progressBar->setValue(s3DownloadPercent(received, total, m_progressBar->value()));
}

void s3DownloadDialogEventModel::slotStateChanged(int state)
{
    // Only completion changes the dialog; a cancelled or interrupted download leaves bar and
    // context as they are. The bar is set to 100 here because a download of unknown size, or one
    // that was through before the signals were connected, has not moved it.
    if (state == QWebEngineDownloadItem::DownloadCompleted) {
        if (m_progressBar != nullptr)
            m_progressBar->setValue(100);
        setScreenContextUser(s3ScreenContext(s3Literal("ok")));
    }
}

// True means the name is dealt with and the caller goes no further with it, which matters because
// endModel has run by then. False hands the name on to the base class, as it does once the item is
// gone.
bool s3DownloadDialogEventModel::act(const s3String& name)
{
    if (m_download.isNull())
        return false;
    trace(s3Literal("s3DownloadDialogEventModel::recvEvent() %1").arg(s3FormatKeyValue(s3Literal("event.fieldName()"), name)));
    if (name == QLatin1String("openDownloadDir")) {
        const QString dir = QFileInfo(filePath(m_download)).absolutePath();
        trace(s3Literal("s3DownloadDialogEventModel::recvEvent() %1").arg(s3FormatKeyValue(s3Literal("downloadDir"), dir)));
        QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
        endModel();
        return true;
    }
    if (name == QLatin1String("openFile")) {
        const QString file = filePath(m_download);
        trace(s3Literal("s3DownloadDialogEventModel::recvEvent() %1").arg(s3FormatKeyValue(s3Literal("downloadItemPath"), file)));
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        endModel();
        return true;
    }
    // Falls through to false on purpose: the download is stopped here, and the base class still
    // gets the name for its own handling of it.
    if (name == QLatin1String("ID_CANCEL"))
        m_download->cancel();
    return false;
}

void s3DownloadDialogEventModel::recvEvent(s3Event& event)
{
    if (event.type() == s3EventClick && act(event.fieldName()))
        return;
    if (!buttonPressed(event.fieldName()))
        simpleEventModel::recvEvent(event);
}

bool s3DownloadDialogEventModel::buttonPressed(const s3String& name)
{
    if (act(name))
        return true;
    return simpleEventModel::buttonPressed(name);
}

void s3OpenDownloadDialog(QWebEngineDownloadItem* item)
{
    if (item == nullptr)
        return;
    auto* model = new s3DownloadDialogEventModel(item);
    s3EventModel* built = model;
    s3DialogFactory factory(s3Literal(":/layouts/downloaddialog.lay"),
                            s3DialogFactory::EndModelOnFailure | s3DialogFactory::StartModal, nullptr);
    factory.setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint);
    const QString target = QFileInfo(filePath(item)).absoluteFilePath();
    // The variables carry no names, so their order must match the order in which the layout uses
    // them.
    factory.addVariable(s3GetMessageText(10860));
    factory.addVariable(s3GetMessageText(2177));
    // Names and addresses show every "&" they hold, none is a mnemonic.
    const auto shown = [](QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); };
    // A file "R&D.pdf" goes in as "R&&D.pdf" and is shown with its single "&".
    factory.addVariable(shown(QFileInfo(target).fileName()));
    factory.addVariable(s3GetMessageText(4417));
    factory.addVariable(shown(item->url().toString()));
    factory.addVariable(s3GetMessageText(2622));
    factory.addVariable(shown(target));
    factory.addVariable(s3GetMessageText(1405));
    factory.addVariable(s3GetMessageText(1422));
    factory.addVariable(s3GetMessageText(4581));
    factory.addVariable(s3LayoutText().addColor(s3ButtonPaneColor()));
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    // The factory was asked to end the model when the build fails, so model must not be touched
    // before this test.
    if (frame == nullptr || built == nullptr)
        return;
    s3ConnectDialogButtons(frame, model);
    model->initWidgets();
    frame->centerOver(nullptr);
    frame->setExitOnEscape(true);
    frame->show();
}
