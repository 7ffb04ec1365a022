#pragma once

// A slim strip docked at the bottom of a window: search field, replace field,
// buttons and option boxes. It searches nothing itself: it turns the user's
// input into signals with the search text, the replacement and the options
// (QTextDocument::FindFlags: FindCaseSensitively and FindWholeWords from the
// boxes, FindBackward for a search upwards). It slides in and out.
#include <core/s3string.h>

#include <QDockWidget>
#include <QList>
#include <QPointer>
#include <QTextDocument>

class QCheckBox;
class QLineEdit;
class QToolButton;
class s3ShowHideAnimation;

class s3FindReplaceBar : public QDockWidget
{
    Q_OBJECT
public:
    // Options: 1 the match-case box, 2 the whole-word box, 4 the highlight button.
    enum Option { MatchCase = 1,
                  WholeWord = 2,
                  HighlightAll = 4 };

    // The new bar under the parent, null for a null parent or when not every
    // child widget could be made. The caller docks it.
    static s3FindReplaceBar* create(QWidget* parent, QWidget* buddy, int options);
    ~s3FindReplaceBar() override;

    void showFind(const s3String& text);
    void showReplace(const s3String& text);
    void findNext();
    void findPrevious();
    s3String searchText() const;
    s3String replaceText() const;
    QTextDocument::FindFlags findFlags() const;
    bool isInitialized() const { return m_initialized; }

    void setVisible(bool visible) override;
    QSize sizeHint() const override;

signals:
    void find(const QString& text, QTextDocument::FindFlags findFlags);
    void replace(const QString& searchText, const QString& replaceText, QTextDocument::FindFlags findFlags);
    void replaceAll(const QString& searchText, const QString& replaceText, QTextDocument::FindFlags findFlags);
    void searchTextChanged(const QString& searchText, QTextDocument::FindFlags findFlags);
    void highlightTextChanged(const QString& highlightText, QTextDocument::FindFlags findFlags);

protected:
    s3FindReplaceBar(QWidget* parent, QWidget* buddy, int options);
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool buildChildren();
    void showIn(bool replace, const s3String& text);
    void setReplaceVisible(bool visible);
    void animateShow();
    void animateHide();
    void searchChanged();
    void highlightToggled(bool checked);

    QPointer<QWidget> m_buddy; // may go before the bar
    int m_options;
    QLineEdit* m_editFind = nullptr;
    QLineEdit* m_editReplace = nullptr;
    QCheckBox* m_checkBoxMatchCase = nullptr;
    QCheckBox* m_checkBoxMatchWholeWord = nullptr;
    QToolButton* m_buttonHighlightAll = nullptr;
    QList<QWidget*> m_replaceWidgets;
    s3ShowHideAnimation* m_showAnimation = nullptr;
    s3ShowHideAnimation* m_hideAnimation = nullptr;
    bool m_initialized = false;
};
