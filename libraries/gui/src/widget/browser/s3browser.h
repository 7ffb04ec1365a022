#pragma once

// The browser pane of a layout: a pane that shows one web view. The view is
// made on first need through the web view maker, so a program that shows no
// web pages never loads the browser engine; without a maker the pane stays
// empty and says so.
#include "layout/makers/s3hostpane.h"

#include <QUrl>

class s3BuildContext;
class s3LayoutElement;

class s3Browser : public s3HostPane
{
    Q_OBJECT
public:
    explicit s3Browser(s3IWidget* parent);
    ~s3Browser() override;

    // The pane's web view, made when it has none; null where no web views exist.
    s3IWidget* ensureBrowserView();
    s3IWidget* browserView() const { return m_view; }
    // Loads the address into the view (made first when needed).
    void setUrl(const QUrl& url);
    QUrl url() const;

private:
    s3IWidget* m_view = nullptr;
};

// The first browser pane below `root` (searched through all its descendants).
s3Browser* s3FindBrowser(QObject* root);

// The generator's maker for BROWSER in both looks.
s3IWidget* s3MakeBrowserPane(const s3LayoutElement& element, s3BuildContext& ctx);
