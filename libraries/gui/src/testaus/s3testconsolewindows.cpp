// The console's commands that open test windows and the common dialogs.
#include "testaus/s3testdragdrop.h"
#include "testaus/s3testtables.h"
#include "testaus/testauseventmodel.h"

#include "frame/s3docwindow.h"
#include "gdi/s3reffontdescriptor.h"
#include "widget/button/s3colordialogwin.h"
#include "widget/filedialog/s3filedialog.h"
#include "widget/s3controlsupport.h"

#include <core/s3testausproxy.h>

#include <QFileInfo>

// Compares the whole name with each command in turn. It returns false only for a name that matches
// none; a dialog that ends without a choice still counts as handled. The file branches just leave
// their path in "chosen", which is traced once after the chain.
bool testausEventModel::doTestWindowCommand(const s3String& name)
{
    // Without an active frame the file dialogs get a null parent.
    QWidget* parent = aktFrame() != nullptr ? aktFrame()->qWidget() : nullptr;
    s3String chosen;
    if (name == QLatin1String("Controls3Table")) {
        test_tableFill();
    } else if (name == QLatin1String("ControlDataTableSwapRows")) {
        test_dataTableSwapRows();
    } else if (name == QLatin1String("QtTextView")) {
        showTestTextView();
    } else if (name == QLatin1String("QtDragDrop")) {
        showTestDropWindow();
    } else if (name == QLatin1String("ComDlgFileOpen")) {
        chosen = s3FileDialog::getOpenFileName(parent, s3Literal("Datei öffnen"), s3String(), s3String(),
                                               s3Literal("ucm"), s3FileFilterList());
    } else if (name == QLatin1String("ComDlgFileSaveInDirectory")) {
        chosen = s3FileDialog::getSaveFileName(parent, s3Literal("Datei speichern"), true, s3String(),
                                               s3Literal("ucm"), s3String(), s3FileFilterList());
    } else if (name == QLatin1String("ComDlgFileSaveWithFileSelection")) {
        // absoluteFilePath() resolves the relative name against the working directory of the
        // process, whether or not the file exists: started in /work, the dialog gets
        // /work/ucm-test/gui.ucm.
        chosen = s3FileDialog::getSaveFileName(parent, s3Literal("Datei speichern"), false,
                                               s3String(QFileInfo(QStringLiteral("ucm-test/gui.ucm")).absoluteFilePath()),
                                               s3String(), s3String(), s3FileFilterList());
    } else if (name == QLatin1String("ComDlgFont")) {
        // The descriptor of the settings key "font.screen.general".
        if (s3RefFontDescriptor* font = s3ScreenFontDescriptor())
            font->selectFont(this, s3String());
    } else if (name == QLatin1String("ComDlgColor")) {
        s3ColorDialogWin dialog(this, s3Literal("Farbe auswählen"), QColor(Qt::black));
        // The colour is traced here and not through "chosen", which holds paths only. Pure red is
        // written as (255, 0, 0); if exec() returns false, nothing is traced.
        if (dialog.exec(true, true)) {
            const QColor color = dialog.color();
            glob::traceLine(s3Literal("(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue()));
        }
    } else {
        return false;
    }
    // Branches that pick no file leave the text empty, so no blank line reaches the trace.
    if (!chosen.isEmpty())
        glob::traceLine(chosen);
    return true;
}
