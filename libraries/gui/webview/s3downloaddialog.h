#pragma once

// The dialog of one file download of a web page, shown without waiting once
// the person has chosen where the file goes: its name, where it comes from and
// goes to, a progress bar, Cancel while it runs and, once complete, buttons
// that open the file or its folder. Closing the dialog leaves a running
// download running; only Cancel stops it.
#include "dialog/simpleeventmodel.h"

#include <QPointer>

class QProgressBar;
class QWebEngineDownloadItem;

class s3DownloadDialogEventModel : public simpleEventModel
{
    Q_OBJECT
public:
    explicit s3DownloadDialogEventModel(QWebEngineDownloadItem* item);
    ~s3DownloadDialogEventModel() override;

    void recvEvent(s3Event& event) override;
    bool buttonPressed(const s3String& name) override;
    void initWidgets() override;

    QWebEngineDownloadItem* download() const { return m_download.data(); }
    QProgressBar* progressBar() const { return m_progressBar; }
    void slotDownloadProgress(qint64 received, qint64 total);
    void slotStateChanged(int state);

private:
    // The clicked button's work; false for a name that is none of its own.
    bool act(const s3String& name);

    QPointer<QWebEngineDownloadItem> m_download;
    QProgressBar* m_progressBar = nullptr;
};

// Opens the dialog for a download that has its target.
void s3OpenDownloadDialog(QWebEngineDownloadItem* item);
