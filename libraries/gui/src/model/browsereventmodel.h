#pragma once

// The controller of windows that hold a browser pane (the command overview,
// the browser windows): the file, view and extras commands of such a window
// become operations of the pane under the event's widget, Qt windows offer the
// page's own actions in their window menu, the text-size items keep one check
// mark, and help actions go to the command manager.
#include "model/s3eventmodelhistory.h"

#include <QList>
#include <QPair>

class s3Browser;

class browserEventModel : public s3EventModelHistory
{
    Q_OBJECT
public:
    explicit browserEventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~browserEventModel() override;

    void recvEvent(s3Event& event) override;
    void endServiceUX(int requestCode) override;
    void initWidgets() override;
    void updateMenuActions() override;

    // The first browser pane of the current frame; null without frame or pane.
    s3Browser* findBrowser() const;
    // The text size of a pane, and the check mark moved to its menu item.
    void setTextSize(s3Browser* browser, const s3String& actionName);
    const s3String& textSizeAction() const { return m_textSizeAction; }

    // The page actions of Qt windows' menus, name and dictionary message, in order.
    static const QList<QPair<s3String, int>>& pageActions();

protected:
    // Qt windows print through their own preview: the menu item goes unless
    // test flag 504 asks for it.
    void removeQtPrintPreview();

private:
    s3String m_textSizeAction;
};
