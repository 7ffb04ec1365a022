/*
 * Asks the user for one file path, through a Qt dialog or the system's own. Both static functions
 * lead to choose, which adds the last filter, picks the kind of dialog by the parent widget and
 * returns an empty string unless a file was accepted. The Qt dialog lives on the heap under its
 * parent and can vanish while runModal waits, so guarded pointers are tested before it is touched
 * again. The system dialog is a local object that simply blocks in exec.
 */
#include "widget/filedialog/s3filedialog.h"

#include "model/s3eventmodel.h"
#include "widget/filedialog/s3filedialogbasewin.h"
#include "widget/s3iwidget.h"

#include <QEventLoop>
#include <QPointer>
#include <QFileInfo>

namespace {

enum class Mode { Open,
                  Save };

s3String choose(Mode mode, QWidget* parent, const s3String& caption, bool confirmOverwrite, const s3String& presetFile,
                const s3String& startDirectory, const s3String& defaultSuffix, s3FileFilterList filters)
{
    // The list came by value, so the caller's own list does not grow.
    filters.append(s3AllFilesFilter());
    s3IWidget* widget = s3IWidgetOf(parent);
    if (s3EventModel::s3UseQtDialog(widget)) {
        // The window may go while the dialog runs, and its child dialog with it.
        QPointer<s3FileDialog> dialog = new s3FileDialog(parent, caption, presetFile, startDirectory, defaultSuffix, filters);
        if (mode == Mode::Open) {
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFile);
        } else {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
        }
        const bool accepted = dialog->runModal();
        // The name must be read before the delete below. If the dialog has already gone with its
        // window, the pointer is null, the name stays empty and the delete does nothing.
        const s3String name = accepted && dialog ? dialog->selectedFile() : s3String();
        delete dialog.data();
        return name;
    }
    if (mode == Mode::Open) {
        s3FileOpenDialogWin dialog(widget, caption, presetFile, startDirectory, defaultSuffix, filters);
        return dialog.exec() ? dialog.fileName() : s3String();
    }
    s3FileSaveAsDialogWin dialog(widget, caption, presetFile, startDirectory, defaultSuffix, filters);
    return dialog.exec(confirmOverwrite) ? dialog.fileName() : s3String();
}

} // namespace

s3FileDialog::s3FileDialog(QWidget* parent, const s3String& caption, const s3String& presetFile,
                           const s3String& startDirectory, const s3String& defaultSuffix,
                           const s3FileFilterList& filters)
    : QFileDialog(parent)
{
    // setModal alone would block the whole application; the window modality narrows this to the
    // parent's window.
    setModal(true);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(caption);
    setDefaultSuffix(defaultSuffix);
    // A preset name with a folder opens there; a bare name in the start folder.
    QString folder = QFileInfo(presetFile).path();
    // "C:/data/a.txt" opens C:/data, while a bare "a.txt" has the folder "." and falls back to
    // startDirectory. A start directory of "." becomes empty, which the next step turns into the
    // absolute working directory if there is a preset name; with neither, the folder stays empty.
    if (presetFile.isEmpty() || folder.isEmpty() || folder == QLatin1String("."))
        folder = startDirectory == QLatin1String(".") ? QString() : QString(startDirectory);
    if (!presetFile.isEmpty() || !folder.isEmpty())
        folder = QDir(folder).absolutePath();
    setDirectory(folder);
    selectFile(presetFile);
    QStringList names;
    for (const s3FileFilter& filter : filters)
        names.append(qtFilter(filter));
    setNameFilters(names);
}

// "Logs" with "*.txt;*.log" becomes "Logs (*.txt *.log)". "*.*" is replaced by "*" because that
// also matches names without a dot.
QString s3FileDialog::qtFilter(const s3FileFilter& filter)
{
    QStringList patterns;
    for (const QString& p : QString(filter.pattern()).split(QRegExp(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts))
        patterns.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    return QStringLiteral("%1 (%2)").arg(filter.name(), patterns.join(QLatin1Char(' ')));
}

bool s3FileDialog::runModal()
{
    // Ends also when the dialog goes with its window; then nothing was chosen.
    QPointer<s3FileDialog> self(this);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    open();
    // If open() has already finished the dialog, its signal came before the loop ran, and exec
    // would wait for a second one that does not come.
    if (isVisible())
        loop.exec();
    // self is tested first because result() would read a deleted object after the dialog was
    // destroyed.
    return self && result() == QDialog::Accepted;
}

// value(0) yields an empty string when the list has no entry.
s3String s3FileDialog::selectedFile() const
{
    return selectedFiles().value(0);
}

s3String s3FileDialog::getOpenFileName(QWidget* parent, const s3String& caption, const s3String& presetFile,
                                       const s3String& startDirectory, const s3String& defaultSuffix,
                                       s3FileFilterList filters)
{
    return choose(Mode::Open, parent, caption, false, presetFile, startDirectory, defaultSuffix, std::move(filters));
}

s3String s3FileDialog::getSaveFileName(QWidget* parent, const s3String& caption, bool confirmOverwrite,
                                       const s3String& presetFile, const s3String& startDirectory,
                                       const s3String& defaultSuffix, s3FileFilterList filters)
{
    return choose(Mode::Save, parent, caption, confirmOverwrite, presetFile, startDirectory, defaultSuffix,
                  std::move(filters));
}
