/*
 * Runs one mail job from start to finish inside the constructor: it checks the job, looks for
 * Outlook, reads the body, fills the mail item, then sends or shows it. The first failure goes
 * through showError, which stores the exit code, and nothing later is tried. A run that reaches
 * the end without one keeps ExitDone, so the caller reads exitCode() once construction is over.
 */
#include "outlookmail.h"
#include "outlook.h"

#include <helpers/helperlog.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

OutlookMail::OutlookMail(const s3String& jobFile) : m_job(jobFile)
{
    // The job changed into something unreadable after its check: no mail.
    if (!m_job.readError().isEmpty()) {
        // The two-argument arg() fills both places in one pass, so a "%2" within the file name
        // stays as it is.
        showError(QStringLiteral("%1: %2").arg(jobFile, m_job.readError()), ExitCommandLine);
        return;
    }
    Outlook outlook;
    setLogCategory("gui.outlookmailer");
    setDebugLogging(m_job.debug());
    logDebug() << QStringLiteral("Reading parameter from file %1").arg(m_job.fileName());

    const s3String version = outlook.version().text();
    if (version.isEmpty()) {
        showError("MS Outlook not found. Please install MS Outlook first.", ExitNoOutlook);
        return;
    }
    logDebug() << QStringLiteral("Office Version found: %1").arg(version);

    s3String errorText;
    // Read before the mail item is touched, so an unreadable body file ends the run with no
    // recipients or subject set.
    const s3String body = m_job.body(errorText);
    if (!errorText.isEmpty()) {
        showError(errorText, ExitBodyFile);
        return;
    }
    // Without a session or a mail item nothing could be shown or sent: that
    // is a failure, not a quiet success.
    if (!outlook.hasMailItem()) {
        showError("Couldn't send email: Outlook created no mail item.", ExitNoMailItem);
        return;
    }
    try {
        outlook.setOriginator(m_job.fromAddress());
        // Writes one line per entry, and none for an empty list. Each list is logged before
        // Outlook gets it, so after an exception the log's last lines show the step that was
        // reached.
        const auto addLogged = [](const QStringList& list, const char* what) {
            for (const QString& entry : list)
                logDebug() << QStringLiteral("%1 [%2]").arg(QLatin1String(what), entry);
        };
        addLogged(m_job.to(), "Adding Recipient");
        outlook.addTo(m_job.to());
        addLogged(m_job.cc(), "Adding Copy Recipient");
        outlook.addCc(m_job.cc());
        addLogged(m_job.bcc(), "Adding Blind Copy Recipient");
        outlook.addBcc(m_job.bcc());
        addLogged(m_job.replyTo(), "Adding Reply Recipient");
        outlook.addReplyTo(m_job.replyTo());
        logDebug() << QStringLiteral("Adding Subject [%1]").arg(m_job.subject());
        outlook.setSubject(m_job.subject());
        logDebug() << QStringLiteral("Adding Body [%1]").arg(body);
        outlook.setBody(body, m_job.htmlBody(), m_job.useSignature());
        outlook.setImportance(m_job.priority());
        outlook.setReadReceipt(m_job.readReceipt());
        outlook.setDeliveryReport(m_job.deliveryReceipt());
        addLogged(m_job.attachments(), "Attaching");
        outlook.addAttachments(m_job.attachments());
        const bool done = m_job.send() ? outlook.send() : outlook.display();
        if (!done) {
            // Outlook's own reason comes first. If it is empty, a job that sends reports "Couldn't
            // send email: Outlook did not send the mail."
            const s3String reason = outlook.lastErrorText();
            const s3String text = QStringLiteral("Couldn't send email: %1")
                                      .arg(!reason.isEmpty() ? QString(reason)
                                           : m_job.send()    ? QStringLiteral("Outlook did not send the mail.")
                                                             : QStringLiteral("Outlook did not show the mail."));
            logDebug() << text;
            showError(text, ExitNotShownOrSent);
        }
    } catch (const AutomationError& e) {
        const s3String text = QStringLiteral("Couldn't send email: %1").arg(QString::fromUtf8(e.what()));
        logDebug() << text;
        showError(text, ExitAutomationError);
    }
}

// Blocks until the user closes the box, and only then sets the exit code.
void OutlookMail::showError(const s3String& text, int exitCode)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
    m_exitCode = exitCode;
}
