#pragma once

// Test screens of single widget kinds that need a controller of their own:
// the animated image, the browser with a script editor, and the tree filled
// row by row. Their layouts come from "w32lay-test/" as every test screen's.

#include "model/browsereventmodel.h"
#include "model/s3eventmodel.h"
#include "widget/browser/s3browser.h"
#include "widget/image/s3animatedimagepane.h"

#include <QPointer>

class s3IWidget;

// The animated image screen: "openButton" asks for a GIF file, Return in
// "imageEdit" loads the typed one into the pane "image".
class s3TestAnimatedImagePaneEventModel : public s3EventModel
{
    Q_OBJECT
public:
    s3TestAnimatedImagePaneEventModel();
    ~s3TestAnimatedImagePaneEventModel() override;

    void recvEvent(s3Event& event) override;
    void initWidgets() override;

    s3AnimatedImagePane* imagePane() const { return m_image; }
    s3IWidget* imageEdit() const { return m_imageEdit; }

private:
    QPointer<s3AnimatedImagePane> m_image;
    s3IWidget* m_imageEdit = nullptr;
};

// The browser test screen: Return in "urlEdit" loads the typed address, and
// "executeJavascriptButton" runs the editor's text on the page.
class s3TestBrowserEventModel : public browserEventModel
{
    Q_OBJECT
public:
    s3TestBrowserEventModel();
    ~s3TestBrowserEventModel() override;

    void recvEvent(s3Event& event) override;
    void initWidgets() override;

    s3Browser* browserPane() const { return m_browser; }
    s3IWidget* scriptEditor() const { return m_editor; }

private:
    QPointer<s3Browser> m_browser;
    s3IWidget* m_editor = nullptr;
};

s3EventModel* test_animatedImagePane();
s3EventModel* test_browser();
// The tree screen with ten rows: nodes expanded, collapsed and without
// children, leaves, and entries with and without their own icon and tip.
s3EventModel* test_tree();
