#pragma once

// A person answering the file chooser of either look: scheduled before the
// dialog opens, it notes what the dialog shows, then types a name and clicks
// the accept button, or cancels with Escape.
#include "../support/testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

// The dialog once the display shows it: one answered before would be
// hidden before the display server mapped it, and the activation Qt asks
// for on the map would fail (BadMatch).
inline QFileDialog* shownFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible() && d->windowHandle() && d->windowHandle()->isExposed())
            return d;
    return nullptr;
}

// What the person saw.
struct SeenFileDialog
{
    QStringList filters;
    QString selectedFilter;
    QString folder;
    QString title;
    bool confirmsOverwrite = false;
    QColor background;
    bool shown = false; // a dialog opened
    bool done = false;  // the person is through with it
};

// The person at a shown dialog: notes what it shows, then types the name and
// accepts, or cancels with Escape for an empty name.
inline void answerShownFileDialog(QFileDialog* d, const QString& typed, SeenFileDialog& seen)
{
    seen.shown = true;
    seen.filters = d->nameFilters();
    seen.selectedFilter = d->selectedNameFilter();
    seen.folder = d->directory().absolutePath();
    seen.title = d->windowTitle();
    seen.confirmsOverwrite = !d->testOption(QFileDialog::DontConfirmOverwrite);
    seen.background = d->palette().color(QPalette::Window);
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (typed.isEmpty() || !edit) {
        QTest::keyClick(d, Qt::Key_Escape);
        return;
    }
    // The list fills in the background; a folder with nothing it shows (none
    // there, or hidden files only) leaves it empty.
    auto* list = d->findChild<QListView*>(QStringLiteral("listView"));
    const bool nothingToShow = QDir(d->directory().absolutePath()).isEmpty();
    waitFor([&] { return nothingToShow || (list && list->model()->rowCount(list->rootIndex()) > 0); });
    // The person types into the name field, which has the focus.
    QApplication::setActiveWindow(d);
    edit->setFocus();
    waitFor([&] { return edit->hasFocus(); }, 2000);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, typed);
    auto* box = d->findChild<QDialogButtonBox*>();
    QPushButton* accept = nullptr;
    for (QAbstractButton* b : box ? box->buttons() : QList<QAbstractButton*>())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            accept = qobject_cast<QPushButton*>(b);
    waitFor([&] { return accept && accept->isEnabled(); });
    QTest::mouseClick(accept, Qt::LeftButton);
}

// What was seen outlives the test; an empty name cancels. A dialog that does
// not open within waitMs is taken as none.
inline std::shared_ptr<SeenFileDialog> answerFileDialog(const QString& typed, int waitMs = 10000)
{
    auto shared = std::make_shared<SeenFileDialog>();
    QTimer::singleShot(0, [shared, typed, waitMs] {
        SeenFileDialog& seen = *shared;
        struct Done
        {
            SeenFileDialog& seen;
            ~Done() { seen.done = true; }
        } done{seen};
        QFileDialog* d = nullptr;
        if (!waitFor([&] { return (d = shownFileDialog()) != nullptr; }, waitMs))
            return;
        answerShownFileDialog(d, typed, seen);
    });
    return shared;
}

// The same for a dialog that opens later, from what the program receives
// (a download): the person looks for it now and then, without waiting in
// between, so the dialog's own loop runs meanwhile.
inline std::shared_ptr<SeenFileDialog> answerLaterFileDialog(const QString& typed, int waitMs = 30000)
{
    auto shared = std::make_shared<SeenFileDialog>();
    auto* timer = new QTimer;
    timer->setInterval(50);
    QDeadlineTimer deadline(waitMs);
    QObject::connect(timer, &QTimer::timeout, [shared, typed, timer, deadline] {
        QFileDialog* d = shownFileDialog();
        if (d == nullptr && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (d != nullptr)
            answerShownFileDialog(d, typed, *shared);
        shared->done = true;
    });
    timer->start();
    return shared;
}
